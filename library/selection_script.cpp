// The row selection script of the library's lists.
#include "library/selection_script.h"

#include "runtime/text/html.h"

namespace lumora::library {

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
function selectall(v)
{
  var f = document.searchform;
  for (var i = 0; i < f.elements.length; i++)
    if (f.elements[i].value == "on") f.elements[i].checked = v;
  f.clickall.checked = v;
}
function isselected()
{
  var f = document.searchform, keys = "";
  f.dellist.value = "";
  for (var i = 0; i < f.elements.length; i++) {
    var e = f.elements[i];
    if (e.value == "on" && e.checked) keys += (keys == "" ? "" : "*") + e.name.replace(/^check/, "");
  }
  f.dellist.value = keys;
}
function changechecked(checkbut)
{
  if (checkbut.checked) {
    checkbut.checked = true;
    if (isallselected()) document.searchform.clickall.checked = true;
  } else {
    document.searchform.clickall.checked = false;
    checkbut.checked = false;
  }
}
function isallselected()
{
  var f = document.searchform, all = 0, ticked = 0;
  for (var i = 0; i < f.elements.length; i++) {
    var e = f.elements[i];
    if (e.name.indexOf("check") < 0) continue;
    all++;
    if (e.checked) ticked++;
  }
  return all == ticked;
}
</script>
)JS";
}

}  // namespace lumora::library
