/*
 * Holds one row of settings per message screen and hands out the row for a given kind. The message
 * list is named by a pointer to a RunState member, so the table needs no RunState object and the
 * caller applies it to its own.
 */
#include "incoming/ViewerValues.h"
#include "incoming/IncomingTexts.h"
#include "screens/ScreenModes.h"

namespace {

const ViewerValues Values[] = {
    {ViewKind::Clean, &RunState::TaggedList, Mode::Clean, Mode::CleanList, Mode::CleanItem, "lvMsgClean_List",
     "txtMsgClean_From", "txtMsgClean_Subject", "rtfMsgClean_Text", "cbMsgClean_Del", "actCheckClean_",
     "actCheck_Clean", "actLetters_Clean", IncomingTexts::CounterClean},
    {ViewKind::Listed, &RunState::PermittedList, Mode::Listed, Mode::ListedList, Mode::ListedItem, "lvMsgListed_List",
     "txtMsgList_From", "txtMsgList_Subject", "rtfMsgList_Text", "cbMsgList_Del", "actCheckListed_", "actCheck_Listed",
     "actLetters_Listed", IncomingTexts::CounterListed},
    {ViewKind::Spam, &RunState::SpamList, Mode::SpamList, Mode::SpamList, Mode::SpamItem, "lvMsgSpam_List",
     "txtMsgSpam_From", "txtMsgSpam_Subject", "rtfMsgSpam_Text", "cbMsgSpam_Del", "actCheckSpam_", "actCheck_Spam",
     "actLetters_Spam", IncomingTexts::CounterSpam},
    {ViewKind::Hold,
     &RunState::HoldList,
     Mode::ArcList,
     Mode::ArcList,
     Mode::ArcItem,
     "lvMsgArc_List",
     "txtMsgArc_From",
     "txtMsgArc_Subject",
     "rtfMsgArc_Text",
     "cbMsgArc_Del",
     "actDB_",
     "actMain_Database",
     {},
     {}},
};

} // namespace

const ViewerValues& viewerValues(ViewKind kind)
{
    // The kind's number is the index, unchecked, so the rows must stand in the order of ViewKind's
    // values, and a new kind needs its row.
    return Values[static_cast<int>(kind)];
}
