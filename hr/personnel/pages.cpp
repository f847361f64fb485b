// The page table of the personnel files (QuellinSystemOne).
#include "hr/personnel/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::hr::personnel {

// Ties each page class to its registered name and address. Both tab frames are added with
// Reach::Outsiders and the printable sheet with PageKind::View, while the dictionary editor takes
// the defaults of add.
void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQHrhrdictionary>("QuellinSystemOne.PQHrhrdictionary", "/hr/HR_DictionaryEdit.asp");
  pages.add<PQHrhrdmain>("QuellinSystemOne.PQHrhrdmain", "/hr/hr_DMain.asp", runtime::Reach::Outsiders);
  pages.add<PQHrhrinfomain>("QuellinSystemOne.PQHrhrinfomain", "/hr/hr_InfoMain.asp", runtime::Reach::Outsiders);
  pages.add<PQHrpeopleresume>("QuellinSystemOne.PQHrpeopleresume", "/hr/PeopleResume.asp", runtime::PageKind::View);
}

}  // namespace lumora::hr::personnel
