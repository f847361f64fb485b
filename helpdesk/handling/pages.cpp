// The page table of help-desk processing (QuellinSystemOne) and the file
// listing of the processing records' files.
#include "helpdesk/handling/pages.h"

#include "helpdesk/request_access.h"
#include "runtime/frame/page_registry.h"

namespace lumora::helpdesk::handling {

// Ties each page class to its name and its address. The pages link, post and redirect to one
// another by these file names as plain strings, so a changed address must be changed there too.
void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQHelqaacceptlist>("QuellinSystemOne.PQHelqaacceptlist", "/HelpDesk/QA_AcceptList.asp");
  pages.add<PQHelqafeedbackma>("QuellinSystemOne.PQHelqafeedbackma", "/HelpDesk/QA_FeedBackMain.asp");
  pages.add<PQHelqafeedback>("QuellinSystemOne.PQHelqafeedback", "/HelpDesk/QA_FeedBack.asp");
  pages.add<PQHelqafeedbackdo>("QuellinSystemOne.PQHelqafeedbackdo", "/HelpDesk/QA_FeedBackDo.asp");
  // Open to outsiders at this level, so the page itself checks for a staff session and the right
  // to open the request.
  pages.add<PQHelqafeeddis>("QuellinSystemOne.PQHelqafeeddis", "/HelpDesk/QA_FeedDis.asp", runtime::Reach::Outsiders);
  pages.add<PQHelqaacceptdela>("QuellinSystemOne.PQHelqaacceptdela", "/HelpDesk/QA_AcceptDelAlert.asp", runtime::Reach::Outsiders);
  pages.add<PQHelqaacceptdelw>("QuellinSystemOne.PQHelqaacceptdelw", "/HelpDesk/QA_AcceptDelWait.asp", runtime::Reach::Outsiders);
  // Keeps the default reach, unlike the two question pages before it.
  pages.add<PQHelqaacceptdel>("QuellinSystemOne.PQHelqaacceptdel", "/HelpDesk/QA_AcceptDel.asp");
  registerRequestFiles(pages, true);
}

}  // namespace lumora::helpdesk::handling
