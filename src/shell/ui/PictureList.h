#pragma once
#include <QIcon>
#include <QMap>
#include <QPixmap>
#include <QSize>

class QAction;

// The main window's list of 16 x 16 pictures, by number. A number without a picture, or past
// the list, gives a null pixmap, which draws nothing.
class PictureList
{
public:
    PictureList();
    QSize size() const { return {16, 16}; }
    int count() const;
    QPixmap pixmap(int number) const;
    QIcon icon(int number) const;

private:
    QMap<int, QPixmap> m_pictures;
};

// Larger pictures of the windows (product picture, kind pictures, home page strips), by name.
QPixmap windowPicture(const QString& name);
// Gives every window of the program its icon: the installed theme's, else the one built in.
void setProgramIcon();

// The picture number of a command, kept on its action; changing it also sets the action's icon,
// so every link, picture and menu item bound to it follows.
int pictureNumber(const QAction* action);
void setPictureNumber(QAction* action, int number, const PictureList& pictures);
