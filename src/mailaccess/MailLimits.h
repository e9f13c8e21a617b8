#pragma once
#include <QtGlobal>

// Bounds on what any mail source may make the program hold: POP3 servers, the Maildir and the
// mbox spool alike. A message over them is skipped with its reason, never read whole.
namespace MailLimits {
constexpr qsizetype MaxMessageBytes = 64 << 20;
constexpr qsizetype MaxLineBytes = 1 << 20;    // no sane reply or message line is longer
constexpr qsizetype MaxCapabilityLines = 1000; // CAPA: a few dozen in practice
} // namespace MailLimits
