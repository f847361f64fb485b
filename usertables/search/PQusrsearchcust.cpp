// The one search page of every engine table: the right of the kind, the
// return addresses in the session, the client functions its parts call,
// and the dispatch to the wizard, the province map or the result list.
#include "usertables/search/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "usertables/engine_tables.h"
#include "usertables/search/search_parts.h"

namespace lumora::usertables::search {

// Search requests for all table kinds come through here, and a SearchPage carries the type, table
// key and display name from the checks in I_init to the part that writes the body. The methods
// below turn the type into a table and its key column. The client script is written in pieces that
// form one script element, so their order matters: the body text opens it, clickdelete and the
// optional SelectUser follow, and I_init closes it just before the form.
std::string SearchPage::tableName() const {
  if (type == "C") return "ZQ_Customer";
  if (type == "S") return "Assets";
  if (type == "CAR") return "OA_Car_Apply";
  if (type == "MeetingRoom") return "OA_MeetingRoom_Apply";
  return "OA_Lumora_" + tableKey;
}

// Must stay in step with tableName: each branch there needs its key here, and the fallback covers
// the numbered tables.
std::string SearchPage::keyColumn() const {
  if (type == "C") return "UserName";
  if (type == "S" || type == "CAR" || type == "MeetingRoom") return "OAID";
  return "UsrID";
}

namespace {

constexpr std::string_view kScriptsHead = R"(<script language="javascript">
function OpenDocDetail(url) {
  var w = window.open(url, "newWin", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=120,menubar=no,width=430,height=420");
  w.creator = self;
  w.focus();
}
</script>
)";

// Leaves its script element open for the functions appended later. The row functions find their
// boxes by the name prefix CHKS, so the result rows must use it. isselected skips boxes with an
// empty value and joins the rest with "*": values 3, empty and 8 give "3*8". ToType accepts 1 to
// 4; 4 has no row of its own, so it hides all three and is still stored in OwnerType.
constexpr std::string_view kScriptsBody = R"(<script language="javascript">
function isdelete() {
  return confirm("取消申请会删除申请审批记录\n\n确实要取消申请吗？");
}
function openWinPeople(url) {
  pickerOpen(url, {width: 250, height: 300}, function (value) {
    if (!value) return;
    var at = value.indexOf("#");
    document.searchform.UserName.value = at < 0 ? value : value.substring(0, at);
    document.searchform.UserNameDis.value = at < 0 ? "" : value.substring(at + 1);
  });
}
function rowBoxes() {
  var out = [], els = document.searchform.elements;
  for (var i = 0; i < els.length; i++)
    if (els[i].name && els[i].name.indexOf("CHKS") == 0) out.push(els[i]);
  return out;
}
function selectall(v) {
  var boxes = rowBoxes();
  for (var i = 0; i < boxes.length; i++) boxes[i].checked = v;
  if (document.searchform.clickall) document.searchform.clickall.checked = v;
}
function isselected() {
  var boxes = rowBoxes(), values = [];
  for (var i = 0; i < boxes.length; i++)
    if (boxes[i].checked && boxes[i].value != "") values.push(boxes[i].value);
  document.searchform.dellist.value = values.join("*");
}
function isallselected() {
  var boxes = rowBoxes(), n = 0;
  for (var i = 0; i < boxes.length; i++) if (boxes[i].checked) n++;
  return n == boxes.length;
}
function changechecked(box) {
  if (!document.searchform.clickall) return;
  document.searchform.clickall.checked = box.checked && isallselected();
}
function ToType(number) {
  var rows = {"1": "ToR", "2": "ToB", "3": "ToA"};
  if (number != "1" && number != "2" && number != "3" && number != "4") return;
  for (var k in rows) document.getElementById(rows[k]).style.display = k == number ? "block" : "none";
  document.searchform.OwnerType.value = number;
}
function openWin(url) {
  var w = window.open(url, "newWin", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=120,menubar=no,width=430,height=420");
  w.creator = self;
  w.focus();
}
)";

// The branch of clickdelete that the page's role and kind choose.
std::string clickdelete(const search::SearchPage& p) {
  // The generated function calls isselected first, because dellist is filled only then and would
  // otherwise hold an older selection.
  std::string s = "function clickdelete() {\n  isselected();\n  var list = document.searchform.dellist.value;\n";
  if (p.multi == "true") {
    // Adds to the recipients already in the opener's field instead of replacing them: "a" with the
    // list "b*c" becomes "a*b*c". An empty field takes the list alone, with no leading "*".
    s += "  if (list == \"\") { alert(\"没有选择要发送邮件的客户\\n\\n或者客户的邮件地址为空！\"); return; }\n"
         "  var to = top.creator.document.form1.EmailTo;\n"
         "  to.value = to.value == \"\" ? list : to.value + \"*\" + list;\n  parent.close();\n";
  } else {
    s += "  if (list == \"\") { alert(\"没有选择删除项\"); return; }\n";
    // Only type S goes to the asset page; every other type is sent to the customer one.
    s += std::string("  window.location.href = \"") +
         (p.type == "S" ? "Assets/DelMulAssets.asp" : "HelpDesk/DelMulCustomer.asp") +
         "?dellist=\" + encodeURIComponent(list);\n";
  }
  return s + "}\n";
}

// Written only for the customer picker. It takes the first checked button whose name starts with
// RADIO, puts its value into the opener's form and closes the window.
constexpr std::string_view kSelectUser = R"(function SelectUser() {
  var els = document.searchform.elements;
  for (var i = 0; i < els.length; i++) {
    if (els[i].name && els[i].name.indexOf("RADIO") == 0 && els[i].checked) {
      top.creator.document.form1.UserName.value = els[i].value;
      parent.close();
      return true;
    }
  }
  alert("请选择客户");
  return false;
}
)";

}  // namespace

void PQusrsearchcust::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& in = ctx.request;
  search::SearchPage p{ctx, in["TableType"].toText(), in["CurrentUsrID"].toText()};
  p.source = in["Source"].toText();
  p.multi = in["multi"].toText();
  if (p.type == "C") {
    if (!runtime::haspower(ctx, Value("CHKQAA02"))) runtime::endPage();
    p.displayName = "客户资料";
  } else if (p.type == "S") {
    // Either of the two asset rights is enough.
    if (!runtime::haspower(ctx, Value("CHKASS01")) && !runtime::haspower(ctx, Value("CHKASS02"))) runtime::endPage();
    p.displayName = "资产资料";
  } else if (p.type == "CAR") {
    p.displayName = "用车申请";
  } else if (p.type == "MeetingRoom") {
    p.displayName = "会议室申请";
  } else {
    // The remaining kinds are numbered tables, whose name is built from the key, so neither value
    // may be missing.
    if (p.type.empty() || p.tableKey.empty()) runtime::endPage();
    p.displayName = tableDisplayName(ctx, p.type, Value(p.tableKey));
  }
  // Set after the checks above, so a request that ends there leaves the stored addresses as they
  // were.
  ctx.session.set("CurrentSearchCust", p.tableKey);
  ctx.session.set("CurrentURL", "Usr_searchcust.asp?action=dosearch&CurrentUsrID=" + p.tableKey +
                                    "&TableType=" + p.type);

  auto& out = ctx.response;
  out.write("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n<title>" +
            html::text(p.displayName) + "信息查询</title></head>\r\n"
            "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\r\n"
            "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\r\n"
            "<script language=\"javascript\" src=\"type.js\"></script>\r\n"
            "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\r\n" + runtime::pickerScriptTag() + "\r\n");
  out.write(kScriptsHead);
  out.write("<body topmargin=\"0\" leftmargin=\"0\">\r\n");
  out.write(kScriptsBody);
  out.write(clickdelete(p));
  if (p.customerPicker()) out.write(kSelectUser);
  // The form encloses whatever part follows, because the script reaches its fields through
  // document.searchform. dellist starts empty and is filled by isselected.
  out.write("</script>\r\n<form id=\"searchform\" name=\"searchform\" method=\"post\" "
            "action=\"Usr_searchcust.asp?action=dosearch\"><input type=\"hidden\" name=\"dellist\" value=\"\">\r\n");
  // A search takes precedence over the map, and the map also needs a table key; without one the
  // request falls back to the wizard.
  if (in["action"].toText() == "dosearch") {
    search::writeResults(p);
  } else if (in["mapsearch"].toText() == "mapsearch" && !p.tableKey.empty()) {
    search::writeMap(p);
  } else {
    search::writeWizard(p);
  }
  out.write("</form>\r\n</body></html>\r\n");
}

}  // namespace lumora::usertables::search
