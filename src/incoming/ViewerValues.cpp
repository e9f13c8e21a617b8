#include "incoming/ViewerValues.h"
#include "incoming/IncomingTexts.h"

namespace {

const ViewerValues Values[] = {
    {ViewKind::Clean, &RunState::TaggedList, "panCheckClean", "msg_clean", "msg_clean-list",
     "msg_clean-item", "TAGGED MESSAGES", 2, 5, "lvMsgClean_List", "txtMsgClean_From",
     "txtMsgClean_Subject", "rtfMsgClean_Text", "cbMsgClean_Del", {"menuNewIn", "menuMsgClean"},
     "IDH_E1_TaggedMessages", "actCheckClean_", "actCheck_Clean", "actLetters_Clean",
     IncomingTexts::CounterClean},
    {ViewKind::Listed, &RunState::PermittedList, "panCheckListed", "msg_listed", "msg_listed-list",
     "msg_listed-item", "PERMITTED MESSAGES", 3, 9, "lvMsgListed_List", "txtMsgList_From",
     "txtMsgList_Subject", "rtfMsgList_Text", "cbMsgList_Del", {"menuNewIn", "menuMsgList"},
     "IDH_F1_PermitMessages", "actCheckListed_", "actCheck_Listed", "actLetters_Listed",
     IncomingTexts::CounterListed},
    {ViewKind::Spam, &RunState::SpamList, "panCheckSpam", "msg_spam-list", "msg_spam-list",
     "msg_spam-item", "LIKELY SPAM", 4, 10, "lvMsgSpam_List", "txtMsgSpam_From",
     "txtMsgSpam_Subject", "rtfMsgSpam_Text", "cbMsgSpam_Del", {"menuNewIn", "menuMsgSpam"},
     "IDH_G1_SpamMessages", "actCheckSpam_", "actCheck_Spam", "actLetters_Spam",
     IncomingTexts::CounterSpam},
    {ViewKind::Hold, &RunState::HoldList, "panDB", "msg_arc-list", "msg_arc-list", "msg_arc-item",
     "MESSAGES ON HOLD", 7, 11, "lvMsgArc_List", "txtMsgArc_From", "txtMsgArc_Subject",
     "rtfMsgArc_Text", "cbMsgArc_Del", {"menuStore"}, "IDH_H1_HoldMessages", "actDB_",
     "actMain_Database", {}, {}},
};

} // namespace

const ViewerValues& viewerValues(ViewKind kind)
{
    return Values[static_cast<int>(kind)];
}
