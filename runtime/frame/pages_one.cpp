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

// Enters the classes of this library in the registry, which then finds them by identifier or by
// address in any letter case. The calls without a kind make each entry an ordinary document, and
// an identifier or address already present throws std::logic_error, so this may run only once on a
// given registry. Class names and addresses don't always match: PQdelpeopleregist2 answers at
// /DelPeopleRegisterWait.asp, so a change to one must not be guessed from the other.
void registerSystemOne(PageRegistry& pages) {
  // No reach is given, so this entry keeps the default, Staff; the others pass Outsiders, which
  // picks the overload that takes a reach without a kind.
  pages.add<PQdbconn>("QuellinSystemOne.PQdbconn", "/dbconn.asp");
  pages.add<PQhtfunction>("QuellinSystemOne.PQhtfunction", "/htfunction.asp", runtime::Reach::Outsiders);
  pages.add<PQgetsys>("QuellinSystemOne.PQgetsys", "/getsys.asp", runtime::Reach::Outsiders);
  pages.add<PQdelmulmessage>("QuellinSystemOne.PQdelmulmessage", "/DelMulmessage.asp", runtime::Reach::Outsiders);
  pages.add<PQdelmulmessagewa>("QuellinSystemOne.PQdelmulmessagewa", "/DelMulmessageWait.asp", runtime::Reach::Outsiders);
  pages.add<PQdelpeople>("QuellinSystemOne.PQdelpeople", "/DelPeople.asp", runtime::Reach::Outsiders);
  pages.add<PQdelpeoplewait>("QuellinSystemOne.PQdelpeoplewait", "/DelPeopleWait.asp", runtime::Reach::Outsiders);
  pages.add<PQdelpeopleregist>("QuellinSystemOne.PQdelpeopleregist", "/DelPeopleRegister.asp", runtime::Reach::Outsiders);
  pages.add<PQdelpeopleregist2>("QuellinSystemOne.PQdelpeopleregist2", "/DelPeopleRegisterWait.asp", runtime::Reach::Outsiders);
  pages.add<PQdelpassword>("QuellinSystemOne.PQdelpassword", "/DelPassWord.asp", runtime::Reach::Outsiders);
  pages.add<PQdelvideo>("QuellinSystemOne.PQdelvideo", "/DelVideo.asp", runtime::Reach::Outsiders);
  pages.add<PQdelvideowait>("QuellinSystemOne.PQdelvideowait", "/DelVideoWait.asp", runtime::Reach::Outsiders);
}

}  // namespace lumora::runtime::frame
