// GLib uses "signals" as a field name, which Qt defines as a macro: GMime goes first.
#include <gmime/gmime.h>

#include "Sendmail.h"

#include "MimeReader.h"

#include "platform/EventTurns.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSysInfo>

#include <cctype>

#include <memory>

namespace {

// Lets unique_ptr hold one reference to a GMime object and give it back on every way out, early
// returns included. unique_ptr does not call it for null.
struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

// How long sendmail may take before the send counts as failed.
constexpr int SendmailTimeoutMs = 60000;

// A header text is one line: a line break in it would start a header of its own.
QByteArray headerText(const QString& text)
{
    // CR LF is replaced first, so that it becomes one space and not two.
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line.toUtf8();
}

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// The address must be one plain mailbox, so that no text can add a recipient of its own.
bool isSingleMailbox(const QString& address)
{
    if (address.isEmpty() || hasControlCharacter(address))
        return false;
    const QByteArray utf8 = address.toUtf8();
    // Two addresses split by a comma give a list of two and are refused. The entry read below
    // belongs to the list and is not released on its own.
    GPtr<InternetAddressList> list(internet_address_list_parse(nullptr, utf8.constData()));
    if (!list || internet_address_list_length(list.get()) != 1)
        return false;
    InternetAddress* parsed = internet_address_list_get_address(list.get(), 0);
    if (!INTERNET_ADDRESS_IS_MAILBOX(parsed))
        return false;
    const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(parsed));
    // The parser drops a display name and angle brackets, so "Ann <address>" comes back as the
    // bare address, differs from the text and is refused.
    return addr && QString::fromUtf8(addr) == address.trimmed();
}

GMimeObject* textPart(const QString& body)
{
    QString text = body;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QByteArray utf8 = text.toUtf8();
    GMimeTextPart* part = g_mime_text_part_new_with_subtype("plain");
    g_mime_text_part_set_charset(part, "utf-8");
    // The memory stream copies the bytes, so utf8 may end with this function.
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(utf8.constData(), size_t(utf8.size())));
    GPtr<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(part), content.get());
    // The encoding is chosen after the content is set, because GMime scans the content for it. The
    // 7-bit constraint makes it encode characters beyond ASCII, while short ASCII lines can go as
    // they are.
    g_mime_part_set_content_encoding(
        GMIME_PART(part), g_mime_part_get_best_content_encoding(GMIME_PART(part), GMIME_ENCODING_CONSTRAINT_7BIT));
    return GMIME_OBJECT(part);
}

GMimeObject* filePart(const QString& path, const QByteArray& data)
{
    static const QMimeDatabase mimeTypes;
    // Name and content decide the type together. "image/png" is split at the slash, index 5, into
    // "image" and "png"; without a usable slash the part becomes application/octet-stream.
    const QByteArray type = mimeTypes.mimeTypeForFileNameAndData(path, data).name().toLatin1();
    const qsizetype slash = type.indexOf('/');
    GMimePart* part = slash > 0
                          ? g_mime_part_new_with_type(type.left(slash).constData(), type.mid(slash + 1).constData())
                          : g_mime_part_new_with_type("application", "octet-stream");
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(data.constData(), size_t(data.size())));
    GPtr<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    // Base64 keeps the bytes exact, whatever line ends or 8-bit values the file holds.
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_ATTACHMENT);
    g_mime_part_set_filename(part, QFileInfo(path).fileName().toUtf8().constData());
    return GMIME_OBJECT(part);
}

// Names are encoded as UTF-8 words, like the subject.
void addMailbox(GMimeMessage* message, GMimeAddressType type, const QString& name, const QString& address)
{
    InternetAddress* mailbox =
        internet_address_mailbox_new(headerText(name).constData(), address.trimmed().toUtf8().constData());
    internet_address_set_charset(mailbox, "utf-8");
    // The list takes its own reference, so the one from internet_address_mailbox_new is dropped
    // right after.
    internet_address_list_add(g_mime_message_get_addresses(message, type), mailbox);
    g_object_unref(mailbox);
}

// The right side of the Message-Id: the sender's domain, else this machine's name.
QByteArray messageIdDomain(const OutgoingMail& mail)
{
    const qsizetype at = mail.fromAddress.lastIndexOf(QLatin1Char('@'));
    QByteArray domain =
        at >= 0 ? mail.fromAddress.mid(at + 1).trimmed().toUtf8() : QSysInfo::machineHostName().toUtf8();
    // Only characters that isalnum accepts, dots and hyphens stay; if none do, "localhost" is
    // used. The cast is needed because isalnum is undefined for negative char values.
    domain.removeIf([](char c) { return !(std::isalnum(uchar(c)) || c == '.' || c == '-'); });
    return domain.isEmpty() ? QByteArray("localhost") : domain;
}

SendOutcome failure(SendOutcome::Status status, const QString& error)
{
    return {status, error};
}

} // namespace

// Sets outcome on every path, but message only on success. The first file that cannot be opened
// ends the whole composition, so the message does not go out without it.
bool ComposeMail(const OutgoingMail& mail, QByteArray& message, SendOutcome& outcome)
{
    // GMime must be initialised before its first use, which is the address parser in
    // isSingleMailbox().
    ensureGMimeInit();
    if (!isSingleMailbox(mail.toAddress)) {
        outcome = failure(SendOutcome::BadAddress,
                          QStringLiteral("The recipient address \"%1\" is not one valid address.").arg(mail.toAddress));
        return false;
    }
    if (!mail.fromAddress.isEmpty() && !isSingleMailbox(mail.fromAddress)) {
        outcome = failure(SendOutcome::BadAddress,
                          QStringLiteral("The sender address \"%1\" is not one valid address.").arg(mail.fromAddress));
        return false;
    }

    GPtr<GMimeMessage> msg(g_mime_message_new(TRUE));
    if (!mail.fromAddress.isEmpty())
        addMailbox(msg.get(), GMIME_ADDRESS_TYPE_FROM, mail.fromName, mail.fromAddress);
    addMailbox(msg.get(), GMIME_ADDRESS_TYPE_TO, mail.toName, mail.toAddress);
    g_mime_message_set_subject(msg.get(), headerText(mail.subject).constData(), "utf-8");
    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(msg.get(), now);
    g_date_time_unref(now);
    char* id = g_mime_utils_generate_message_id(messageIdDomain(mail).constData());
    g_mime_message_set_message_id(msg.get(), id);
    g_free(id);

    // The message and the multipart take their own references to the parts, so each GPtr may
    // release its own at the end of its scope.
    GPtr<GMimeObject> body(textPart(mail.body));
    if (mail.attachments.isEmpty()) {
        g_mime_message_set_mime_part(msg.get(), body.get());
    } else {
        GPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), body.get());
        for (const QString& path : mail.attachments) {
            QFile file(path);
            if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
                outcome = failure(SendOutcome::MissingAttachment,
                                  QStringLiteral("The file \"%1\" cannot be read.").arg(path));
                return false;
            }
            const QByteArray data = file.readAll();
            GPtr<GMimeObject> part(filePart(path, data));
            g_mime_multipart_add(mixed.get(), part.get());
        }
        g_mime_message_set_mime_part(msg.get(), GMIME_OBJECT(mixed.get()));
    }

    char* text = g_mime_object_to_string(GMIME_OBJECT(msg.get()), nullptr);
    message = QByteArray(text);
    g_free(text);
    outcome = {SendOutcome::Sent, {}};
    return true;
}

SendOutcome SendWithSendmail(const QString& sendmailPath, const OutgoingMail& mail)
{
    QByteArray message;
    SendOutcome outcome;
    if (!ComposeMail(mail, message, outcome))
        return outcome;

    QProcess sendmail;
    sendmail.setStandardOutputFile(QProcess::nullDevice());
    // -t takes the recipients from the message headers, which is why ComposeMail() insists on
    // single plain addresses. -i keeps a line holding only "." in the body from ending the input.
    sendmail.start(sendmailPath, {QStringLiteral("-t"), QStringLiteral("-i")});
    // Written once the program runs; the window keeps repainting while it works.
    sendmail.write(message);
    // The channel closes after the pending bytes are written; the end of input tells sendmail that
    // the message is complete.
    sendmail.closeWriteChannel();
    const bool ended = EventTurns::waitForProcess(sendmail, SendmailTimeoutMs);
    // Comes before the timeout test, so that a wrong path is not reported as a program that did
    // not finish.
    if (sendmail.error() == QProcess::FailedToStart)
        return failure(SendOutcome::Failed,
                       QStringLiteral("The mail program \"%1\" cannot be started.").arg(sendmailPath));
    if (!ended) {
        // A QProcess should not be destroyed while its program runs, so the killed process is
        // waited for too.
        sendmail.kill();
        EventTurns::waitForProcess(sendmail, SendmailTimeoutMs);
        return failure(SendOutcome::Failed,
                       QStringLiteral("The mail program \"%1\" did not finish.").arg(sendmailPath));
    }
    // A crashed program has no meaningful exit code, so both values are tested.
    if (sendmail.exitStatus() != QProcess::NormalExit || sendmail.exitCode() != 0) {
        // At most 500 bytes of the error output become the reason. With none the text ends in
        // "(exit status 75).", otherwise in "(exit status 75): " and the reason.
        const QString reason = QString::fromLocal8Bit(sendmail.readAllStandardError().left(500)).trimmed();
        return failure(SendOutcome::Failed,
                       QStringLiteral("The mail program \"%1\" refused the message (exit status %2)%3")
                           .arg(sendmailPath)
                           .arg(sendmail.exitCode())
                           .arg(reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + reason));
    }
    // Still the Sent that ComposeMail() stored. It says that the program accepted the message, not
    // that it was delivered.
    return outcome;
}
