// The gone-record boxes of the department and folder pages.
#include "core/departments/gone_boxes.h"

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"

namespace lumora::core::departments {

std::string departmentGoneBox() {
  return runtime::boxAddress(runtime::BoxPage::url, 0, "该部门不存在，可能已被删除！", "departmentlist.asp");
}

std::string folderGoneBox() {
  return runtime::boxAddress(runtime::BoxPage::url, 0, "该文档类别不存在，可能已被删除！", "CatlogListWait.asp");
}

}  // namespace lumora::core::departments
