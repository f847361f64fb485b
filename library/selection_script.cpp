// The row selection script of the library's lists.
#include "library/selection_script.h"

#include "runtime/output/list_scripts.h"
#include "runtime/text/html.h"

namespace lumora::library {

// Both arguments land inside quoted script strings, hence js::str. The keys are not known here:
// isselected() runs first, and dellist is read in the browser at the click.
std::string selectionScript(std::string_view deletePage, std::string_view confirmText) {
  return R"JS(<script language="javascript">
function clickdelete()
{
  isselected();
  if (document.searchform.dellist.value == "") {
    alert("没有选择删除项");
    return;
  }
  if (confirm(")JS" + js::str(confirmText) + R"JS("))
    window.location.href = ")JS" + js::str(deletePage) + R"JS(?dellist=" + document.searchform.dellist.value;
}
</script>
)JS" + std::string(runtime::kRowTickScript);
}

}  // namespace lumora::library
