// The page table of the user administration and the user records
// (QuellinSystemThree).
#include "core/users/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::core::users {

// Binds each page class of pages.h to its registered name and its address, one call per page. The
// names are plain strings, so renaming a class leaves its registered name unchanged. Calls without
// a third argument take the default page kind.
void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQpeoplelist>("QuellinSystemThree.PQpeoplelist", "/PeopleList.asp");
  pages.add<PQpeoplequitlist>("QuellinSystemThree.PQpeoplequitlist", "/PeopleQuitList.asp");
  pages.add<PQpeopleregisterl>("QuellinSystemThree.PQpeopleregisterl", "/PeopleRegisterList.asp");
  pages.add<PQpeopledel>("QuellinSystemThree.PQpeopledel", "/PeopleDel.asp");
  pages.add<PQpeopleregisterd>("QuellinSystemThree.PQpeopleregisterd", "/PeopleRegisterDel.asp");
  pages.add<PQpeoplosepasswor>("QuellinSystemThree.PQpeoplosepasswor", "/PeopLosePasswordlist.asp");
  pages.add<PQpeoplosepassres>("QuellinSystemThree.PQpeoplosepassres", "/PeopLosePasswordReset.asp");
  pages.add<PQpeopleregisteri>("QuellinSystemThree.PQpeopleregisteri", "/PeopleRegisterInfor.asp");
  // Differs from PQpeopleregisteri, the review form, only in the order of two letters; this one
  // saves that form. PQpeopleinfor and PQpepoleinfordo are a similar pair.
  pages.add<PQpepoleregisteri>("QuellinSystemThree.PQpepoleregisteri", "/PepoleRegisterInforDo.asp");
  pages.add<PQpeopleinfor>("QuellinSystemThree.PQpeopleinfor", "/PeopleInfor.asp");
  pages.add<PQpepoleinfordo>("QuellinSystemThree.PQpepoleinfordo", "/PepoleInforDo.asp");
  // Registered as Media, like the signature page below, because its I_init streams a picture.
  pages.add<PQshowphoto>("QuellinSystemThree.PQshowphoto", "/showPhoto.asp", runtime::PageKind::Media);
  pages.add<PQshowqianming>("QuellinSystemThree.PQshowqianming", "/showqianming.asp",
                            runtime::PageKind::Media);
  pages.add<PQpeopleselect>("QuellinSystemThree.PQpeopleselect", "/PeopleSelect.asp", runtime::PageKind::View);
  pages.add<PQpeopleinfordis>("QuellinSystemThree.PQpeopleinfordis", "/PeopleInforDis.asp");
  pages.add<PQpassworddel>("QuellinSystemThree.PQpassworddel", "/PassWordDel.asp");
}

}  // namespace lumora::core::users
