// The page table of the department tree and the document catalogue
// (QuellinSystemOne).
#include "core/departments/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::core::departments {

void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQdepartmentlist>("QuellinSystemOne.PQdepartmentlist", "/DepartMentlist.asp");
  pages.add<PQdepartment>("QuellinSystemOne.PQdepartment", "/Department.asp");
  pages.add<PQdepartmentdo>("QuellinSystemOne.PQdepartmentdo", "/DepartMentDo.asp");
  pages.add<PQdeldepartment>("QuellinSystemOne.PQdeldepartment", "/DelDepartMent.asp", runtime::Reach::Outsiders);
  pages.add<PQdeldepartwait>("QuellinSystemOne.PQdeldepartwait", "/DelDepartWait.asp", runtime::Reach::Outsiders);
  pages.add<PQdepartmentdel>("QuellinSystemOne.PQdepartmentdel", "/DepartMentDel.asp");
  // Document catalogue
  pages.add<PQcatloglistwait>("QuellinSystemOne.PQcatloglistwait", "/CatlogListWait.asp", runtime::Reach::Outsiders);
  pages.add<PQcatloglist>("QuellinSystemOne.PQcatloglist", "/CatlogList.asp");
  pages.add<PQcatlog>("QuellinSystemOne.PQcatlog", "/CatLog.asp");
  pages.add<PQcatlogdo>("QuellinSystemOne.PQcatlogdo", "/CatlogDo.asp");
  pages.add<PQdelcatlog>("QuellinSystemOne.PQdelcatlog", "/DelCatlog.asp", runtime::Reach::Outsiders);
  pages.add<PQdelcatlogwait>("QuellinSystemOne.PQdelcatlogwait", "/DelCatlogWait.asp", runtime::Reach::Outsiders);
  pages.add<PQcatlogdel>("QuellinSystemOne.PQcatlogdel", "/CatlogDel.asp");
}

}  // namespace lumora::core::departments
