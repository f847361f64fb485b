// The include classes and the three-step delete pages of the shared page
// code, in QuellinSystemOne.
#include "runtime/frame/deletes/PQdelmulmessage.h"
#include "runtime/frame/deletes/PQdelmulmessagewa.h"
#include "runtime/frame/deletes/PQdelpassword.h"
#include "runtime/frame/deletes/PQdelpeople.h"
#include "runtime/frame/deletes/PQdelpeopleregist.h"
#include "runtime/frame/deletes/PQdelpeopleregist2.h"
#include "runtime/frame/deletes/PQdelpeoplewait.h"
#include "runtime/frame/deletes/PQdelvideo.h"
#include "runtime/frame/deletes/PQdelvideowait.h"
#include "runtime/frame/PQdbconn.h"
#include "runtime/frame/PQgetsys.h"
#include "runtime/frame/PQhtfunction.h"
#include "runtime/frame/page_registry.h"

namespace lumora::runtime::frame {

void registerSystemOne(PageRegistry& pages) {
  pages.add<PQdbconn>("QuellinSystemOne.PQdbconn", "/dbconn.asp");
  pages.add<PQhtfunction>("QuellinSystemOne.PQhtfunction", "/htfunction.asp");
  pages.add<PQgetsys>("QuellinSystemOne.PQgetsys", "/getsys.asp");
  pages.add<PQdelmulmessage>("QuellinSystemOne.PQdelmulmessage", "/DelMulmessage.asp");
  pages.add<PQdelmulmessagewa>("QuellinSystemOne.PQdelmulmessagewa", "/DelMulmessageWait.asp");
  pages.add<PQdelpeople>("QuellinSystemOne.PQdelpeople", "/DelPeople.asp");
  pages.add<PQdelpeoplewait>("QuellinSystemOne.PQdelpeoplewait", "/DelPeopleWait.asp");
  pages.add<PQdelpeopleregist>("QuellinSystemOne.PQdelpeopleregist", "/DelPeopleRegister.asp");
  pages.add<PQdelpeopleregist2>("QuellinSystemOne.PQdelpeopleregist2", "/DelPeopleRegisterWait.asp");
  pages.add<PQdelpassword>("QuellinSystemOne.PQdelpassword", "/DelPassWord.asp");
  pages.add<PQdelvideo>("QuellinSystemOne.PQdelvideo", "/DelVideo.asp");
  pages.add<PQdelvideowait>("QuellinSystemOne.PQdelvideowait", "/DelVideoWait.asp");
}

}  // namespace lumora::runtime::frame
