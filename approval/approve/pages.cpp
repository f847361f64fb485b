// The page table of application approval (QuellinSystemTwo).
#include "approval/approve/pages.h"

namespace lumora::approval::approve {

// Binds each approval page class to its dotted name and its .asp path in the given registry. The
// paths must agree with the links other code writes: each row of the approvers' lists, for
// example, leads to OA_CheckMain.asp.
void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQoacheckdo>("QuellinSystemTwo.PQoacheckdo", "/OA_CheckDo.asp");
  pages.add<PQoacheck>("QuellinSystemTwo.PQoacheck", "/OA_Check.asp");
  pages.add<PQoacheckdis>("QuellinSystemTwo.PQoacheckdis", "/OA_CheckDis.asp");
  pages.add<PQoacheckmain>("QuellinSystemTwo.PQoacheckmain", "/OA_CheckMain.asp");
  pages.add<PQoachecklist>("QuellinSystemTwo.PQoachecklist", "/OA_CheckList.asp");
  pages.add<PQoachecklistcar>("QuellinSystemTwo.PQoachecklistcar", "/OA_ChecklistCAR.asp");
  pages.add<PQoachecklistmeet>("QuellinSystemTwo.PQoachecklistmeet", "/OA_ChecklistMeeting.asp");
  pages.add<PQoaapplydlg>("QuellinSystemTwo.PQoaapplydlg", "/OA_ApplyDlg.asp");
}

}  // namespace lumora::approval::approve
