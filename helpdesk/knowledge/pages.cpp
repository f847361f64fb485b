// The page table of the help-desk knowledge base (QuellinSystemOne).
#include "helpdesk/knowledge/pages.h"

#include "helpdesk/knowledge/knowledge.h"
#include "runtime/frame/page_registry.h"

namespace lumora::helpdesk::knowledge {

void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQHelqaknowledge>("QuellinSystemOne.PQHelqaknowledge", "/HelpDesk/QA_Knowledge.asp", runtime::Reach::Outsiders);
  pages.add<PQHelqaknowledgei>("QuellinSystemOne.PQHelqaknowledgei", "/HelpDesk/QA_KnowledgeInforDis.asp", runtime::PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQHelqakbconditio>("QuellinSystemOne.PQHelqakbconditio", "/HelpDesk/QA_KBCondition.asp", runtime::PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQHelqadocumentin>("QuellinSystemOne.PQHelqadocumentin", "/HelpDesk/QA_DocumentInfor.asp");
  pages.add<PQHelqadocumentin2>("QuellinSystemOne.PQHelqadocumentin2", "/HelpDesk/QA_DocumentInforDo.asp");
  pages.add<PQHeldelmulkb>("QuellinSystemOne.PQHeldelmulkb", "/HelpDesk/DelMulKB.asp", runtime::Reach::Outsiders);
  pages.add<PQHeldelmulkbwait>("QuellinSystemOne.PQHeldelmulkbwait", "/HelpDesk/DelMulKBWait.asp", runtime::Reach::Outsiders);
  pages.add<PQHelmulkbdel>("QuellinSystemOne.PQHelmulkbdel", "/HelpDesk/MulKBDel.asp");
  registerEntryFiles(pages);
}

}  // namespace lumora::helpdesk::knowledge
