/*
 * Builds the pages of the work area as plain widgets, with layouts, object names and accessible
 * texts but no mail data. buildWorkPages calls one builder per page; those start from emptyPage,
 * which gives the white background and a name derived from the index, and the list pages then add
 * a tree view through listView. The views begin with an empty model that carries only column
 * captions. The home page differs in needing the caller's command lookup, since its headings run
 * existing actions.
 */
#include "shell/ui/WorkPages.h"

#include "incoming/ui/MessageBody.h"
#include "incoming/ui/MessageWidgets.h"

#include "shell/ModeTable.h"
#include "shell/ui/LinkPanel.h"
#include "shell/ui/PictureList.h"
#include "widgetkit/ListRows.h"
#include "widgetkit/Palette.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The Window colour is painted only because auto-fill is switched on; a child widget would
// otherwise let its parent's background show through. The index decides the object name, so it
// must be the page's own place in buildWorkPages.
QWidget* emptyPage(QWidget* parent, int index)
{
    auto* page = new QWidget(parent);
    page->setObjectName(pageObjectName(index));
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Qt::white);
    page->setPalette(pal);
    return page;
}

// What a screen reader calls each list.
QString listName(const QString& objectName)
{
    // The keys must match the view names passed to listView; a name that is not here gives an
    // empty accessible name. The table is filled once, on the first call, so the translation in
    // force at that moment is the one that stays.
    static const QHash<QString, QString> names = {
        {QStringLiteral("lvMsgClean_List"), QObject::tr("Tagged messages")},
        {QStringLiteral("lvMsgListed_List"), QObject::tr("Permitted messages")},
        {QStringLiteral("lvMsgSpam_List"), QObject::tr("Likely spam")},
        {QStringLiteral("lvMsgArc_List"), QObject::tr("Messages on hold")},
        {QStringLiteral("lvEmail_List"), QObject::tr("Secure list")},
        {QStringLiteral("lvPOP3_List"), QObject::tr("Mail agents and POP3 servers")},
    };
    return names.value(objectName);
}

// Puts a read-only list over the whole page and gives the page its layout, so the page must not
// have one yet. An empty caption list makes a model without columns, which listPage fills in
// afterwards through setMessageColumns.
QTreeView* listView(QWidget* page, const char* name, const QStringList& captions)
{
    auto* view = new QTreeView(page);
    view->setObjectName(QLatin1String(name));
    view->setAccessibleName(listName(view->objectName()));
    view->setAccessibleDescription(QObject::tr("Up and Down choose a row, Enter shows it, Space ticks it"));
    view->setRootIsDecorated(false);
    // The view measures one row and takes its height for the others, which keeps long lists quick
    // but requires that rows really are equally high.
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSortingEnabled(false);
    view->setStyleSheet(cellLinesStyle());
    // setModel does not take ownership, so the view is made the model's parent and deletes it.
    auto* model = new QStandardItemModel(0, int(captions.size()), view);
    model->setHorizontalHeaderLabels(captions);
    view->setModel(model);
    // mailSourcesPage adds its labels to this layout and casts it to QVBoxLayout, so its type must
    // not change without that cast.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    return view;
}

QWidget* listPage(QWidget* parent, int index, const char* view)
{
    QWidget* page = emptyPage(parent, index);
    setMessageColumns(listView(page, view, {}));
    return page;
}

// One message: "From :", "Subject :", the body, and the check box "select this message".
QWidget* messagePage(QWidget* parent, int index, const char* key)
{
    // The key goes into the four object names: "MsgClean" gives txtMsgClean_From,
    // txtMsgClean_Subject, rtfMsgClean_Text and cbMsgClean_Del. A new page needs a key of its own,
    // or lookups by name would find two controls.
    const QString k = QLatin1String(key);
    QWidget* page = emptyPage(parent, index);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(4);
    auto* from = new QLineEdit(page);
    from->setObjectName(QStringLiteral("txt%1_From").arg(k));
    auto* subject = new QLineEdit(page);
    subject->setObjectName(QStringLiteral("txt%1_Subject").arg(k));
    for (QLineEdit* e : {from, subject})
        e->setReadOnly(true);
    from->setAccessibleName(QObject::tr("From"));
    subject->setAccessibleName(QObject::tr("Subject"));
    auto* text = new MessageBody(page, QStringLiteral("rtf%1_Text").arg(k));
    auto* check = new QCheckBox(QObject::tr("select this message"), page);
    check->setObjectName(QStringLiteral("cb%1_Del").arg(k));
    QFont bold = check->font();
    bold.setBold(true);
    check->setFont(bold);
    grid->addWidget(new QLabel(QObject::tr("From :"), page), 0, 0);
    grid->addWidget(from, 0, 1);
    grid->addWidget(new QLabel(QObject::tr("Subject :"), page), 1, 0);
    grid->addWidget(subject, 1, 1);
    grid->addWidget(text, 2, 0, 1, 2);
    grid->addWidget(check, 3, 0, 1, 2);
    // The body's row takes the spare height, so the fields above and the check box below keep
    // their natural size.
    grid->setRowStretch(2, 1);
    return page;
}

// A heading of the home page runs the command of the same name, as the link it looks like does
// in the side bar: navy and bold as designed, red and underlined under the pointer, framed when
// focused, and a button with the command's name and hint for a screen reader.
TLink* homeHeading(QAction* command, QWidget* page)
{
    auto* heading = new TLink(command, page);
    heading->setObjectName(QStringLiteral("lbHome_") + command->objectName());
    QFont font(QStringLiteral("Verdana"));
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(13);
    font.setBold(true);
    heading->setFont(font);
    const QColor navy(Palette::Heading);
    heading->normalColor = heading->focusColor = navy;
    heading->hotColor = QColor(Palette::LinkHot); // the side bar's hot colour
    heading->underlineOnHover = true;
    heading->setTextColor(navy);
    heading->setCursor(Qt::PointingHandCursor);
    heading->setFocusPolicy(Qt::StrongFocus);
    heading->setContentsMargins(0, 10, 0, 0);
    heading->setIndent(QFontMetrics(font).horizontalAdvance(QStringLiteral("  "))); // the designed two blanks
    // Maximum stops the heading from growing past its text, so the empty space to its right does
    // not act as part of the link.
    heading->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return heading;
}

// Stacks picture strips, headings and descriptions without spacing; the gaps come from the
// heading's top margin of 10 and the left margin in the labels' style sheet. The stretch at the
// end keeps everything at the top when the window is taller.
QWidget* homePage(QWidget* parent, const CommandLookup& command)
{
    QWidget* page = emptyPage(parent, Page::Home);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto strip = [page](const QString& name) {
        auto* s = new QLabel(page);
        s->setObjectName(QStringLiteral("img") + name);
        s->setFixedHeight(41);
        s->setPixmap(windowPicture(name));
        s->setAccessibleName(QObject::tr("Quillet"));
        s->setAccessibleDescription(QObject::tr("The program's picture strip"));
        s->setStyleSheet(QStringLiteral("background: %1;").arg(Palette::LinkArea));
        return s;
    };
    // Quieter than the headings but readable: 5.9:1 on white, where the style's own disabled
    // grey gives under 2:1.
    const QString textStyle =
        QStringLiteral("QLabel { font-family: Verdana, 'DejaVu Sans'; font-size: 11px; margin-left: 14px; }"
                       " QLabel:disabled { color: %1; }")
            .arg(Palette::QuietText);
    // The command of each heading (its caption is the heading's) and the heading's description.
    const QList<QPair<QString, QString>> sections = {
        {QStringLiteral("actMain_Mailing"),
         QStringLiteral("Choose the mail programs you would like to check for spam.")},
        {QStringLiteral("actMain_EmailList"),
         QStringLiteral("Create a list of e-mail addresses from which you would like to \nreceive mail.")},
        {QStringLiteral("actSetup_Password"),
         QStringLiteral("Choose a word or a phrase that will indicate that the received \nmessage is not spam. ")},
        {QStringLiteral("actMain_Check"),
         QStringLiteral("Check all the mail that is located in the designated mail programs. \n"
                        "The messages will be sorted into three categories - Tagged mail, \n"
                        "Permitted mail and Likely spam. ")},
        {QStringLiteral("actMain_Database"),
         QStringLiteral("Mail that you have transferred to a temporary storage, so that \n"
                        "you can deal with it later.")},
    };
    layout->addWidget(strip(QStringLiteral("home-strip1")));
    for (int i = 0; i < sections.size(); ++i) {
        // The second strip stands before the section with index 3, actMain_Check. Adding or
        // removing a section above that one moves the strip to another heading unless this number
        // changes too.
        if (i == 3)
            layout->addWidget(strip(QStringLiteral("home-strip2")));
        // homeHeading reads the action's object name at once, so the lookup must return an action
        // for each name in the sections table.
        TLink* heading = homeHeading(command(sections[i].first), page);
        auto* text = new QLabel(sections[i].second, page);
        text->setStyleSheet(textStyle);
        text->setEnabled(false); // shown as disabled text, as designed
        layout->addWidget(heading);
        layout->addWidget(text);
    }
    layout->addStretch();
    return page;
}

QWidget* mailSourcesPage(QWidget* parent)
{
    QWidget* page = emptyPage(parent, Page::MailSources);
    auto* view = listView(page, "lvPOP3_List", {QObject::tr("Mail agents and POP3 servers")});
    view->header()->setStretchLastSection(true);
    // listView has installed a QVBoxLayout on the page, which makes the cast valid; the two labels
    // therefore end up below the list.
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    auto* out = new QLabel(QObject::tr("The mail agent for sending messages out :"), page);
    out->setObjectName(QStringLiteral("lbPOP3_Out"));
    auto* primary = new QLabel(QObject::tr("The primary mail agent on this computer :"), page);
    primary->setObjectName(QStringLiteral("lbPOP3_List"));
    for (QLabel* l : {out, primary}) {
        l->setContentsMargins(6, 3, 6, 3);
        layout->addWidget(l);
    }
    return page;
}

QWidget* secureListPage(QWidget* parent)
{
    QWidget* page = emptyPage(parent, Page::SecureList);
    auto* view = listView(page, "lvEmail_List", {QObject::tr("E-mail"), QObject::tr("Name")});
    view->header()->resizeSection(0, 250);
    view->header()->setStretchLastSection(true);
    return page;
}

} // namespace

void setMessageColumns(QTreeView* view)
{
    // A view with another kind of model keeps its columns and captions and only goes through the
    // column setup at the end.
    if (auto* model = qobject_cast<QStandardItemModel*>(view->model())) {
        // Setting the count also removes surplus columns, which setting the labels alone would not
        // do. The column setup comes last because header sections exist only once the model has
        // its columns.
        model->setColumnCount(3);
        model->setHorizontalHeaderLabels({QObject::tr("From"), QObject::tr("Subject"), QObject::tr("Date")});
    }
    setMessageListColumns(view);
}

QList<QWidget*> buildWorkPages(QWidget* parent, const CommandLookup& command)
{
    // A page's position in this list has to equal the index handed to its builder, since the
    // object name comes from that index. The empty page for Page::Unused holds a place so that the
    // pages after it keep theirs.
    return {
        homePage(parent, command),
        mailSourcesPage(parent),
        listPage(parent, Page::TaggedList, "lvMsgClean_List"),
        listPage(parent, Page::PermittedList, "lvMsgListed_List"),
        listPage(parent, Page::SpamList, "lvMsgSpam_List"),
        messagePage(parent, Page::TaggedMessage, "MsgClean"),
        emptyPage(parent, Page::Unused),
        listPage(parent, Page::HoldList, "lvMsgArc_List"),
        secureListPage(parent),
        messagePage(parent, Page::PermittedMessage, "MsgList"),
        messagePage(parent, Page::SpamMessage, "MsgSpam"),
        messagePage(parent, Page::HoldMessage, "MsgArc"),
    };
}
