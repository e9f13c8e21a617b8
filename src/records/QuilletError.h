#pragma once
#include <QString>
#include <stdexcept>

// A failure that ends the running command and reaches the user as one error dialog
// (a store that cannot be written, a number or date that cannot be converted, ...).
class QuilletError : public std::runtime_error
{
public:
    explicit QuilletError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
