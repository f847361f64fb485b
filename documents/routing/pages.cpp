// The page table of official-document routing (QuellinSystemTwo).
#include "documents/routing/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::documents::routing {

void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQodmanagesequenc5>("QuellinSystemTwo.PQodmanagesequenc5", "/OD_ManageSequenceDis.asp");
  pages.add<PQodmanagesequenc>("QuellinSystemTwo.PQodmanagesequenc", "/OD_ManageSequence.asp");
  pages.add<PQodmanagesequenc6>("QuellinSystemTwo.PQodmanagesequenc6", "/OD_ManageSequenceDo.asp");
  pages.add<PQodmanagesequenc3>("QuellinSystemTwo.PQodmanagesequenc3", "/OD_ManageSequenceDelAlert.asp", runtime::Reach::Outsiders);
  pages.add<PQodmanagesequenc4>("QuellinSystemTwo.PQodmanagesequenc4", "/OD_ManageSequenceDelWait.asp", runtime::Reach::Outsiders);
  pages.add<PQodmanagesequenc2>("QuellinSystemTwo.PQodmanagesequenc2", "/OD_ManageSequenceDel.asp");
  pages.add<PQodselect>("QuellinSystemTwo.PQodselect", "/OD_select.asp");
}

}  // namespace lumora::documents::routing
