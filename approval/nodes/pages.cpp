// The page table of the approval nodes (QuellinSystemThree).
#include "approval/nodes/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::approval::nodes {

// Ties six page classes to their registration names and to the .asp paths they answer. The form,
// save and delete pass Reach::Outsiders, in keeping with startNodePage, which redirects a request
// without a process before its session check; the chart and both dialogs keep add's default reach.
void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQSysoanodedo>("QuellinSystemThree.PQSysoanodedo", "/sysadmin/OA_NodeDO.asp", runtime::Reach::Outsiders);
  pages.add<PQSysoaprocessnod>("QuellinSystemThree.PQSysoaprocessnod", "/sysadmin/OA_ProcessNode.asp", runtime::Reach::Outsiders);
  pages.add<PQSysoanodedel>("QuellinSystemThree.PQSysoanodedel", "/sysadmin/OA_NodeDel.asp", runtime::Reach::Outsiders);
  pages.add<PQSysoanodeduty>("QuellinSystemThree.PQSysoanodeduty", "/sysadmin/OA_NodeDuty.asp");
  pages.add<PQSysoanodeenterc>("QuellinSystemThree.PQSysoanodeenterc", "/sysadmin/OA_NodeEnterCondition.asp");
  pages.add<PQSysoaprocessnod2>("QuellinSystemThree.PQSysoaprocessnod2", "/sysadmin/OA_ProcessNodesDis.asp");
}

}  // namespace lumora::approval::nodes
