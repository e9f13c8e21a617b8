#pragma once
#include "incoming/IncomingViews.h"
#include "records/RunState.h"
#include <QString>
#include <QStringList>

// What differs between the four message screens; the behaviour is the same for all. What a
// mode shows (panels, pages, title, menus) is in the mode table (screens/ScreenModes.h).
struct ViewerValues
{
    ViewKind kind;
    MessageRecordList RunState::*messages; // the list whose message i row i shows
    QString enterMode;
    QString listMode;
    QString itemMode;
    QString listView; // object names, for the wiring
    QString fromBox;
    QString subjectBox;
    QString bodyBox;
    QString checkBox;
    QString actionPrefix; // "actCheckClean_", "actDB_", ...
    QString enterAction;
    QString counterAction; // empty for the mail on hold
    QString counterText;
};

const ViewerValues& viewerValues(ViewKind kind);
