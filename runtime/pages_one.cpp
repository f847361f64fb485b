// The include classes and the three-step delete pages of the shared page
// code, in QuellinSystemOne.
#include "runtime/deletes/PQdelmulmessage.h"
#include "runtime/deletes/PQdelmulmessagewa.h"
#include "runtime/deletes/PQdelpassword.h"
#include "runtime/deletes/PQdelpeople.h"
#include "runtime/deletes/PQdelpeopleregist.h"
#include "runtime/deletes/PQdelpeopleregist2.h"
#include "runtime/deletes/PQdelpeoplewait.h"
#include "runtime/deletes/PQdelvideo.h"
#include "runtime/deletes/PQdelvideowait.h"
#include "runtime/includes/PQdbconn.h"
#include "runtime/includes/PQgetsys.h"
#include "runtime/includes/PQhtfunction.h"
#include "runtime/page_registry.h"

namespace lumora::runtime {

// Ties twelve page classes to the .asp paths they answer for, on the registry the caller passes
// in. Each call gives the class as the template argument, then its qualified name, then its path;
// nothing is kept here. The includes come first, then the delete pages, where a page and its Wait
// page stand as neighbours. DelPassWord.asp has no Wait entry.
void registerSystemOne(PageRegistry& pages) {
  pages.add<PQdbconn>("QuellinSystemOne.PQdbconn", "/dbconn.asp");
  pages.add<PQhtfunction>("QuellinSystemOne.PQhtfunction", "/htfunction.asp");
  pages.add<PQgetsys>("QuellinSystemOne.PQgetsys", "/getsys.asp");
  pages.add<PQdelmulmessage>("QuellinSystemOne.PQdelmulmessage", "/DelMulmessage.asp");
  // The class name stops at "wa" while the path spells out Wait, so neither can be derived from
  // the other.
  pages.add<PQdelmulmessagewa>("QuellinSystemOne.PQdelmulmessagewa", "/DelMulmessageWait.asp");
  pages.add<PQdelpeople>("QuellinSystemOne.PQdelpeople", "/DelPeople.asp");
  pages.add<PQdelpeoplewait>("QuellinSystemOne.PQdelpeoplewait", "/DelPeopleWait.asp");
  pages.add<PQdelpeopleregist>("QuellinSystemOne.PQdelpeopleregist", "/DelPeopleRegister.asp");
  // Here the suffix 2, not "wait", marks the class of the Wait path.
  pages.add<PQdelpeopleregist2>("QuellinSystemOne.PQdelpeopleregist2", "/DelPeopleRegisterWait.asp");
  pages.add<PQdelpassword>("QuellinSystemOne.PQdelpassword", "/DelPassWord.asp");
  pages.add<PQdelvideo>("QuellinSystemOne.PQdelvideo", "/DelVideo.asp");
  pages.add<PQdelvideowait>("QuellinSystemOne.PQdelvideowait", "/DelVideoWait.asp");
}

}  // namespace lumora::runtime
