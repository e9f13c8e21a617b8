/*
 * Posts the current anti-spam tag to the tag web service and turns the short text that comes back
 * into a message. post() settles what it needs first (a tag within the limit, a usable service
 * address, an account identifier, the CA certificates) and only then opens the connection. The
 * identifier comes from TagAccountSession, which checks the dialog's field on OK and keeps the
 * accepted text until post() stores it. Refusals the user can act on go through UserDialogs, while
 * a bad address, a certificate problem or a failed request is thrown as QuilletError.
 */
#include "settings/TagPostController.h"

#include "mailaccess/ConnectionSettings.h"
#include "mailaccess/TagService.h"
#include "records/QuilletError.h"
#include "records/Settings.h"
#include "records/Store.h"
#include "settings/SettingsDialogs.h"
#include "settings/TagController.h"

QString TagPostTexts::failure(const QString& host)
{
    return QStringLiteral("The operation could not be performed, either because you are not connected to the "
                          "Internet or there are technical difficulties on the ")
           + host + QStringLiteral(" server. Please try again later.");
}

QString TagPostTexts::accountNotFound(const QString& host)
{
    return QStringLiteral("Your account identifier was not found at %1. Please check it and try again.").arg(host);
}

QString TagPostTexts::noEmail(const QString& host)
{
    return QStringLiteral("Your profile at %1 does not contain your e-mail address. Please add it there and try again.")
        .arg(host);
}

QString TagPostTexts::saved(const QString& host)
{
    return QStringLiteral("Your new anti-spam tag has been saved at %1.").arg(host);
}

QUrl TagServiceBase(const QStringList& settings)
{
    // A setting of nothing but spaces trims to empty and so counts as not set. StrictMode leaves a
    // malformed address invalid instead of repairing it, and post() has the result checked before
    // use.
    const QString setting = GetSetting(settings, SettingKeys::TagServiceUrl).trimmed();
    return QUrl(setting.isEmpty() ? SettingKeys::TagServiceUrl.defaultValue() : setting, QUrl::StrictMode);
}

bool TagAccountSession::ok(const QString& field)
{
    const QString id = OneLineText(field).trimmed();
    if (id.isEmpty()) {
        m_dialogs.refuse(TagPostTexts::NoAccountId);
        return false;
    }
    // Set only on success, so acceptedAccountId() stays empty until an OK has passed.
    m_accepted = id;
    return true;
}

TagPostController::TagPostController(RunState& state, UserDialogs& dialogs, SettingsDialogs& settingsDialogs,
                                     Screen& screen)
    : m_state(state), m_dialogs(dialogs), m_settingsDialogs(settingsDialogs), m_screen(screen),
      m_timeoutMs(TagServiceTimeoutMs)
{
}

void TagPostController::post()
{
    const QString tag = GetSetting(m_state.SettingsList, SettingKeys::Password);
    if (tag.isEmpty()) {
        m_dialogs.refuse(TagPostTexts::NoTag);
        return;
    }
    if (tag.size() > TagTexts::MaxTagLength) {
        m_dialogs.refuse(TagTexts::StoredTooLong(tag.size()));
        return;
    }
    const QUrl base = TagServiceBase(m_state.SettingsList);
    // Checked before the account dialog opens, so the user is not asked for an identifier that
    // could not be used.
    if (const QString problem = TagServiceBaseProblem(base); !problem.isEmpty())
        throw QuilletError(problem);
    const QString host = TagServiceHost(base);

    const QString storedId = GetSetting(m_state.SettingsList, SettingKeys::AccountId);
    TagAccountSession account(m_dialogs, storedId, host);
    if (m_settingsDialogs.enterAccountId(account) == Box::AnswerCancel)
        return;
    const QString accountId = account.acceptedAccountId();
    // Stored before the request is made, so the identifier is kept even when the posting fails; an
    // unchanged one causes no write.
    if (accountId != storedId) {
        SetSetting(m_state.SettingsList, SettingKeys::AccountId, accountId);
        SaveStore(m_state.SettingsPath, m_state.SettingsList);
    }

    TagServiceOptions options;
    options.timeoutMs = m_timeoutMs;
    QString problem;
    options.caCertificates = TrustedCaCertificates(m_state.SettingsList, &problem);
    if (!problem.isEmpty()) // not made with other trust than the user set up
        throw QuilletError(QStringLiteral("The tag cannot be posted because %1.").arg(problem));

    TagServiceResult result;
    {
        // The block ends before any answer is shown. Its objects go in reverse order, also on an
        // exception: the wait window's closer first, then the client that the cancel callback
        // refers to, then the hold.
        CommandHold hold(m_screen);
        TagServiceClient client;
        m_settingsDialogs.showTagServiceWait(host, [&client] { client.cancel(); });
        WaitClosed closed([this] { m_settingsDialogs.closeTagServiceWait(); });
        // The identifier is sent in upper case but stored as entered: "ab12" is saved as "ab12"
        // and sent as "AB12".
        result = client.get(TagServiceAddress(base, accountId.toUpper(), tag), options);
    }
    if (result.outcome == TagServiceResult::Cancelled)
        return;
    if (result.outcome == TagServiceResult::Failed)
        throw QuilletError(result.error);

    const QString& reply = result.body;
    // The error words must match exactly. Success is the service echoing the tag in whatever case:
    // for the tag "Blue7" the reply "BLUE7" means saved, while "Blue7 ok" falls through to the
    // general failure.
    if (reply == QLatin1String("noregcode"))
        m_dialogs.refuse(TagPostTexts::accountNotFound(host));
    else if (reply == QLatin1String("notag"))
        m_dialogs.refuse(TagPostTexts::failure(host));
    else if (reply == QLatin1String("noemail"))
        m_dialogs.refuse(TagPostTexts::noEmail(host));
    else if (reply.isEmpty() || reply == QLatin1String("mistake"))
        m_dialogs.refuse(TagPostTexts::failure(host));
    else if (reply.compare(tag, Qt::CaseInsensitive) == 0)
        m_dialogs.inform(TagPostTexts::saved(host));
    else
        m_dialogs.refuse(TagPostTexts::failure(host));
}
