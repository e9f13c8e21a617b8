#pragma once
#include "mailaccess/CertificateView.h"

#include <QString>

// The certificate dialog: the program shows the user a server's certificate through it.
class CertificateDialogs
{
public:
    virtual ~CertificateDialogs() = default;
    // "ok" when the user trusts the certificate for that source, "cancel" otherwise.
    virtual QString showCertificate(const CertificateView& view) = 0;
};
