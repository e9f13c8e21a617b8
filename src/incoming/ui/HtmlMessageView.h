#pragma once
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>

// A message body written in HTML, shown formatted and safely: a text browser has no script
// engine, every picture and style sheet the message names is refused and noted here (nothing is
// fetched, not even a file of this computer), and a link is only reported, never followed.
class HtmlMessageView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HtmlMessageView(QWidget* parent = nullptr);

    void showHtml(const QString& html);
    // Every resource the shown message asked for, in order; for tests.
    const QList<QUrl>& requests() const { return m_requests; }
    // The distinct addresses of what was left out, in the order first named.
    const QStringList& leftOut() const { return m_leftOut; }
    // Of those, how many are the message's own parts (cid:, data:) rather than from elsewhere.
    int ownLeftOut() const;
    // What a link's text shows when that is another address than the link's target.
    QString otherAddressShownFor(const QUrl& target) const;

signals:
    // A link out of the message was clicked (or taken with the keyboard).
    void linkChosen(const QUrl& target, const QString& otherAddressShown);
    // A resource first asked for while the message is drawn, after showHtml.
    void leftOutGrew();

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void noteLeftOut(const QUrl& name);
    void notePictures();
    void markLinks();

    QList<QUrl> m_requests;
    QStringList m_leftOut;
    QHash<QString, QString> m_otherShown; // by target, for links whose text shows another address
    bool m_showing = false;
};
