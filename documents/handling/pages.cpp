// The page table of official-document handling (QuellinSystemTwo).
#include "documents/handling/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::documents::handling {

// Binds each handling page class to its registry name and address. Other handling pages repeat
// these addresses as plain text in links, tabs and form actions, so a changed address must be
// changed there too. The question and wait pages are registered with Reach::Outsiders, the drop
// itself with the default reach.
void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQodacceptlist>("QuellinSystemTwo.PQodacceptlist", "/OD_AcceptList.asp");
  pages.add<PQodfeedback>("QuellinSystemTwo.PQodfeedback", "/OD_FeedBack.asp");
  pages.add<PQodfeedbackdo>("QuellinSystemTwo.PQodfeedbackdo", "/OD_FeedBackDo.asp");
  pages.add<PQodfeedbackmain>("QuellinSystemTwo.PQodfeedbackmain", "/OD_FeedBackMain.asp");
  pages.add<PQodfeeddis>("QuellinSystemTwo.PQodfeeddis", "/OD_FeedDis.asp");
  pages.add<PQodacceptdelaler>("QuellinSystemTwo.PQodacceptdelaler", "/OD_AcceptDelAlert.asp", runtime::Reach::Outsiders);
  pages.add<PQodacceptdelwait>("QuellinSystemTwo.PQodacceptdelwait", "/OD_AcceptDelWait.asp", runtime::Reach::Outsiders);
  pages.add<PQodacceptdel>("QuellinSystemTwo.PQodacceptdel", "/OD_AcceptDel.asp");
}

}  // namespace lumora::documents::handling
