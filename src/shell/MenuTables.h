#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The menus, pop-ups, link panels and help topics of the main window as data; the window builds
// them from these tables (shell/ui/TformMain.cpp). A new screen adds its rows here.

// One item: its caption and the command (action objectName) it runs. No command: a separator.
struct MenuRow
{
    QString caption;
    QString command;
};

// A menu of the menu bar whose visibility follows the mode. Its items are named itemPrefix,
// "_" and the command's name after its first "_" ("menuMain" + actMain_Exit: "menuMain_Exit").
struct MenuSpec
{
    QString name;
    QString title;
    QString itemPrefix;
    QList<MenuRow> rows;
};

// A pop-up menu, named like a menu's items, opened on the controls named (pages included).
struct PopupSpec
{
    QString name;
    QString itemPrefix;
    QList<MenuRow> rows;
    QStringList controls;
};

// How a link panel looks: the standard colours, the warm colours of a category, no header, or
// the read-only counters.
enum class PanelLook { Standard, Category, Headerless, Counters };

// A link panel: its links in order, and the screen names it is registered under.
struct PanelSpec
{
    QString name;
    QStringList commands;
    PanelLook look;
    QStringList screens;
};

// The mode menus in menu-bar order; "View" and "Help" follow them.
const QList<MenuSpec>& menuTable();
const QList<PopupSpec>& popupTable();
// In creation order; on a screen the panels stand in this order.
const QList<PanelSpec>& panelTable();
// (help command, topic id) for every command that opens a help topic.
const QList<QPair<QString, QString>>& helpTopicTable();

// A key that runs the command of the page on show (the usual keys where the screens name
// none): the key as QKeySequence reads it, what it does, and (page, command) rows. The menu
// items of those commands show the key; the help page lists them.
struct KeyRow
{
    QString key;
    QString does;
    QList<QPair<int, QString>> commands;
};
const QList<KeyRow>& keyTable();
// The command a key runs on a page; empty when it runs none there.
QString keyCommand(const KeyRow& row, int page);
// The key that runs a command on its screen; empty when none does.
QString keyForCommand(const QString& command);

// The caption with its first letter that `used` does not hold yet marked as its mnemonic,
// preferring the first letters of words; the letter is added to `used`.
QString withMnemonic(const QString& caption, QString& used);

// A menu item's or pop-up item's objectName.
QString menuItemName(const QString& itemPrefix, const QString& command);
