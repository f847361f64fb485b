// The page table of the application types and process sets (QuellinSystemThree).
#include "approval/types/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::approval::types {

// Binds each page class to its name and its address. The process set list writes several of these
// addresses into its links by hand, such as OA_ChkProcess.asp and OA_ChkProcessDelAlert.asp, so a
// path changed here must change there too.
void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQSysoachkproset>("QuellinSystemThree.PQSysoachkproset", "/sysadmin/OA_ChkProSet.asp");
  pages.add<PQSysoachkprocess>("QuellinSystemThree.PQSysoachkprocess", "/sysadmin/OA_ChkProcess.asp");
  pages.add<PQSysoachkprocess6>("QuellinSystemThree.PQSysoachkprocess6", "/sysadmin/OA_ChkProcessDo.asp");
  // The delete question and the wait page carry Reach::Outsiders; the delete itself, two lines
  // down, is registered without it.
  pages.add<PQSysoachkprocess3>("QuellinSystemThree.PQSysoachkprocess3", "/sysadmin/OA_ChkProcessDelAlert.asp", runtime::Reach::Outsiders);
  pages.add<PQSysoachkprocess4>("QuellinSystemThree.PQSysoachkprocess4", "/sysadmin/OA_ChkProcessDelWait.asp", runtime::Reach::Outsiders);
  pages.add<PQSysoachkprocess2>("QuellinSystemThree.PQSysoachkprocess2", "/sysadmin/OA_ChkProcessDel.asp");
  // The two application type pages are registered as PageKind::View.
  pages.add<PQSysoaapplytype>("QuellinSystemThree.PQSysoaapplytype", "/sysadmin/OA_ApplyType.asp", runtime::PageKind::View);
  pages.add<PQSysoaapplytypet>("QuellinSystemThree.PQSysoaapplytypet", "/sysadmin/OA_ApplyTypeTab.asp", runtime::PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQSysoachkprocess5>("QuellinSystemThree.PQSysoachkprocess5", "/sysadmin/OA_ChkProcessDis.asp", runtime::Reach::Outsiders);
}

}  // namespace lumora::approval::types
