#pragma once
#include "incoming/IncomingScreen.h"
#include "records/RunState.h"
#include <QString>
#include <QStringList>

// What differs between the four message screens; the behaviour is the same for all.
struct ViewerValues
{
    ViewKind kind;
    QStringList RunState::*lines; // the list whose line i row i shows
    QString panels;               // link panels shown on entry
    QString enterMode;
    QString listMode;
    QString itemMode;
    QString modeTitle;
    int listPage;
    int contentPage;
    QString listView;             // object names, for the wiring
    QString fromBox;
    QString subjectBox;
    QString bodyBox;
    QString checkBox;
    QStringList menus;            // the mode-dependent menus shown on entry
    QString helpTopic;
    QString actionPrefix;         // "actCheckClean_", "actDB_", ...
    QString enterAction;
    QString counterAction;        // empty for the mail on hold
    QString counterText;
};

const ViewerValues& viewerValues(ViewKind kind);

// Screen names and menus shared by several commands.
inline const QString PanelsMainMenu = QStringLiteral("panMainMenu");
inline const QString PanelsCheckClean = QStringLiteral("panCheckClean");
inline const QString ModeMain = QStringLiteral("main");
inline const QString ModeReceive = QStringLiteral("receive");
inline const QString MenuControl = QStringLiteral("menuCP");
inline const QString MenuIncoming = QStringLiteral("menuNewIn");
