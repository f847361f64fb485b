// The row ticks, the dialog's date check and the term conditions of the
// help desk's searched lists.
#include "helpdesk/search_terms.h"

#include <optional>

namespace lumora::helpdesk {

const std::string_view kRowTickScript = R"HTML(<script language="javascript">
function selectall(v)
{
  var f = document.searchform;
  for (var i = 0; i < f.elements.length; i++)
    if (f.elements[i].value == "on") f.elements[i].checked = v;
  if (f.clickall) f.clickall.checked = v;
}
function isselected()
{
  var f = document.searchform, list = [];
  for (var i = 0; i < f.elements.length; i++) {
    var e = f.elements[i];
    if (e.value == "on" && e.checked && e.name.indexOf("check") == 0) list.push(e.name.substring(5));
  }
  f.dellist.value = list.join("*");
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
function changechecked(box)
{
  var f = document.searchform;
  if (!f.clickall) return;
  if (box.checked) {
    if (isallselected()) f.clickall.checked = true;
  } else {
    f.clickall.checked = false;
  }
}
</script>
)HTML";

const std::string_view kDialogDateCheck = R"HTML(function doSubmit()
{
  var f = document.form1;
  if (f.startDate.value != "" && !isDate(f.startDate.value)) {
    alert("请输入正确的的起始时间");
    f.startDate.focus();
    return;
  }
  if (f.endDate.value != "" && !isDate(f.endDate.value)) {
    alert("请输入正确的结束时间");
    f.endDate.focus();
    return;
  }
  doSearch();
}
)HTML";

void addContains(runtime::search::Condition& cond, std::string_view column, const std::string& keyword) {
  cond.add(std::string(column) + " LIKE ? ESCAPE '\\'", {Value("%" + runtime::search::escapeLike(keyword) + "%")});
}

Date dialogDay(const std::string& text) {
  const std::optional<Date> d = Date::parse(text);
  if (!d) throw VbError(vberr::kTypeMismatch, "类型不匹配");
  return {d->year, d->month, d->day, 0, 0, 0};
}

}  // namespace lumora::helpdesk
