// The gone-record boxes of the department and folder pages.
#include "core/departments/gone_boxes.h"

#include "runtime/text/html.h"

namespace lumora::core {

std::string departmentGoneBox() {
  return "MessageBoxURL.asp?msg=" + url::param("该部门不存在，可能已被删除！") + "&url=departmentlist.asp";
}

std::string folderGoneBox() {
  return "MessageBoxURL.asp?msg=" + url::param("该文档类别不存在，可能已被删除！") + "&url=CatlogListWait.asp";
}

}  // namespace lumora::core
