/*
 * Loads the built-in pictures and ties them to actions by number. The number lives in a dynamic
 * property of the action, from which the side bar's pictures look up their pixmap, while menu
 * items use the icon set along with it. Pixmaps need the application object, so that must exist
 * before a list is made.
 */
#include "shell/ui/PictureList.h"

#include "shell/Commands.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QVariant>

// Stands outside any namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initPictureResources()
{
    Q_INIT_RESOURCE(pictures);
}

namespace {

struct PictureFile
{
    int number;
    // The base name only: "help" loads :/pictures/16/help.png.
    const char* file;
};

// The table from picture number to our icon.
constexpr PictureFile pictureFiles[] = {
    {Picture::Help, "help"},
    {Picture::Incoming, "incoming"},
    {Picture::Hold, "hold"},
    {Picture::Agents, "agents"},
    {Picture::Secure, "secure"},
    {Picture::Exit, "exit"},
    {Picture::Tag, "tag"},
    {Picture::Web, "web"},
    {Picture::Send, "send"},
    {Picture::Back, "back"},
    {Picture::Receive, "receive"},
    {Picture::Tagged, "tagged"},
    {Picture::Permitted, "permitted"},
    {Picture::Spam, "spam"},
    {Picture::List, "list"},
    {Picture::Content, "content"},
    {Picture::Next, "next"},
    {Picture::Prev, "prev"},
    {Picture::Delete, "delete"},
    {Picture::Storage, "storage"},
    {Picture::AddAddress, "addaddress"},
    {Picture::RemoveAddress, "removeaddress"},
    {Picture::SelectAll, "selectall"},
    {Picture::UnselectAll, "unselectall"},
    {Picture::Add, "add"},
    {Picture::Edit, "edit"},
    {Picture::Save, "save"},
    {Picture::Ok, "ok"},
    {Picture::Cancel, "cancel"},
    {Picture::Counter, "counter"},
    {Picture::Topics, "topics"},
    {Picture::Attachment, "attachment"},
    {Picture::Agent, "agent"},
    {Picture::OutgoingAgent, "outgoing"},
    {Picture::Pop3Server, "pop3server"},
};

const char* const pictureProperty = "quilletPicture";

} // namespace

PictureList::PictureList()
{
    initPictureResources();
    for (const PictureFile& f : pictureFiles)
        m_pictures.insert(f.number, QPixmap(QStringLiteral(":/pictures/16/%1.png").arg(QLatin1String(f.file))));
}

int PictureList::count() const
{
    // The size of the number range, not the count of pictures loaded.
    return Picture::ListSize;
}

QPixmap PictureList::pixmap(int number) const
{
    if (number < 0 || number >= count())
        return {};
    // A number in range but without an entry gives a default, null pixmap.
    return m_pictures.value(number);
}

QIcon PictureList::icon(int number) const
{
    const QPixmap p = pixmap(number);
    return p.isNull() ? QIcon() : QIcon(p);
}

QPixmap windowPicture(const QString& name)
{
    initPictureResources();
    return QPixmap(QStringLiteral(":/pictures/%1.png").arg(name));
}

void setProgramIcon()
{
    // An icon that is already set is kept.
    if (!QApplication::windowIcon().isNull())
        return;
    QIcon icon;
    // Each size has its own drawing, program-16 to program-64, so Qt can choose the closest.
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(windowPicture(QStringLiteral("program-%1").arg(size)));
    QApplication::setWindowIcon(icon);
}

int pictureNumber(const QAction* action)
{
    const QVariant v = action->property(pictureProperty);
    // -1 tells an action that never got a number from one with number 0.
    return v.isValid() ? v.toInt() : -1;
}

void setPictureNumber(QAction* action, int number, const PictureList& pictures)
{
    // The property comes first, so whoever reacts to the icon's signal already reads the new
    // number.
    action->setProperty(pictureProperty, number);
    action->setIcon(pictures.icon(number)); // emits changed(), which repaints the bound pictures
}
