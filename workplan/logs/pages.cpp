// The page table of the personal work logs.
#include "workplan/logs/pages.h"

#include "runtime/frame/page_registry.h"
#include "workplan/log_scope.h"

namespace lumora::workplan::logs {

void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQWoroaworklog>("QuellinSystemThree.PQWoroaworklog", "/workplan/OA_WorkLog.asp");
  pages.add<PQWoroaworklogdo>("QuellinSystemThree.PQWoroaworklogdo", "/workplan/OA_WorkLogDo.asp");
  pages.add<PQWoroaworkloglis>("QuellinSystemThree.PQWoroaworkloglis", "/workplan/OA_WorkLogList.asp");
  pages.add<PQWoroalogconfig>("QuellinSystemThree.PQWoroalogconfig", "/workplan/OA_LogConfig.asp");
  pages.add<PQWoroalogconfigd>("QuellinSystemThree.PQWoroalogconfigd", "/workplan/OA_LogConfigDo.asp");
  registerLogFileListing(pages);
}

}  // namespace lumora::workplan::logs
