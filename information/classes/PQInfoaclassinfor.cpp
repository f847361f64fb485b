// The pop-up of the class list: the add and edit forms of classes and
// subclasses, their saves, and the deletes, which take the articles filed
// under the class or subclass with them. After a change it tells the result,
// closes itself and reloads the list that opened it.
#include <optional>
#include <string>

#include "information/article_removal.h"
#include "information/classes/pages.h"
#include "information/values.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"
#include "runtime/output/ordered_form.h"

namespace lumora::information::classes {
namespace {

// Serves one pop-up whose action and save parameters choose between showing a form, storing it and
// deleting. I_init writes the head, tests the right and hands over to the function of the action.
// A form request fills a Form for writeForm, whose markup posts back to the same page with
// save=true; the save then takes its values through postedEntry. Saves and deletes finish in
// result, which ends the page, so nothing after them runs.
constexpr std::string_view kHead = R"(<html>
<head>
<title>类别编辑</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript">
)";
// Continues the script block that kHead leaves open, so the order number function has to be
// written between the two. check holds the submit back in the browser; postedEntry tests the name
// and the order number again on the server.
constexpr std::string_view kHeadAfterOrderCheck = R"(function check() {
  var f = document.form1;
  if (f.newTitle.value == "") {
    alert("请填写类别名称");
    f.newTitle.focus();
    return false;
  }
  if (!isIssueIDValid(f.OrderNumber.value)) {
    f.OrderNumber.focus();
    return false;
  }
  return true;
}
</script>
</head>
<body topmargin="5" leftmargin="5" bgcolor="#ffffff">
)";

constexpr std::string_view kEnd = "</body>\n</html>\n";
constexpr std::string_view kGone = "该类别不存在，可能已被删除！";
// The widths of the name columns.
constexpr long long kNameWidth = 50;

// The result script: off the screen, the text, closed, the list reloaded.
[[noreturn]] void result(runtime::PageContext& ctx, std::string_view text) {
  // The alert holds the script until it is dismissed, so the window closes and the list reloads
  // only after the user has seen the text. The text sits inside a quoted script string and
  // therefore goes through js::str.
  ctx.response.write("<script language=\"javascript\">\nwindow.moveTo(-8000,-100);\nalert(\"" +
                     js::str(text) +
                     "\");\nwindow.close();\nwindow.opener.location.reload();\n</script>\n");
  // endPage does not come back, which lets callers use result as a last step without a return.
  runtime::endPage();
}

// The first two members are given in braces, as in {"editclass", false}; the others keep their
// defaults unless set by name. hidden and classLine are written as they stand, so the code that
// fills them must encode request values first.
struct Form {
  std::string_view action;
  bool add = true;
  std::string hidden;     // the hidden key field, ready markup
  std::string classLine;  // the parent class's row of a subclass form, ready markup
  std::string_view nameLabel = "类别名称：";
  Value name, order;
};

void writeForm(runtime::PageContext& ctx, const Form& f) {
  // The add flag picks the legend here and the button caption below, but not the action, so a
  // caller must set the two to match.
  const std::string_view legend = f.add ? "新增类别" : "修改类别";
  // The fields are narrowed to fit the 250-pixel pop-up.
  std::string o = "<form name=\"form1\" id=\"form1\" method=\"POST\" action=\"?action=" + std::string(f.action) +
                  "&amp;save=true\" onsubmit=\"return check()\">\n"
                  "<fieldset style=\"border: 1px solid #6699cc\"><legend><b><font color=\"#ff6000\">" +
                  std::string(legend) + "</font></b></legend>\n" + f.hidden +
                  "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\" bgcolor=\"#f2f8ff\">\n" +
                  f.classLine;
  o += "<tr><td nowrap>" + std::string(f.nameLabel) +
       "</td><td><input type=\"text\" name=\"newTitle\" id=\"newTitle\" size=\"20\" maxlength=\"10\" "
       "style=\"width: 120px\" value=\"" +
       html::attr(f.name) + "\"></td></tr>\n";
  o += "<tr><td nowrap>序&nbsp;&nbsp;号：</td><td><input type=\"text\" name=\"OrderNumber\" id=\"OrderNumber\" "
       "size=\"20\" maxlength=\"5\" style=\"width: 120px\" value=\"" + html::attr(f.order) + "\"></td></tr>\n";
  o += "<tr><td colspan=\"2\" align=\"center\"><input type=\"submit\" name=\"btnAdd\" id=\"btnAdd\" value=\"" +
       std::string(f.add ? "保存" : "更新") +
       "\" class=\"buttons02\">&nbsp;<input type=\"button\" value=\"关闭\" class=\"buttons02\" "
       "onclick=\"window.close()\"></td></tr>\n</table>\n</fieldset>\n</form>\n";
  ctx.response.write(o);
}

// The parent's name is taken from the request that opened the form, not read from the table. It is
// only shown: the saves go by key.
std::string classLine(const Request& rq) {
  return "<tr><td nowrap>类别名称：</td><td>" + html::text(rq["Class"]) + "</td></tr>\n";
}

// The row of a key, or nullopt when it has gone.
std::optional<db::Row> rowOf(runtime::PageContext& ctx, std::string_view sql, long long key) {
  const db::Recordset rs = ctx.db().query(sql, {key});
  if (rs.eof()) return std::nullopt;
  return rs.row();
}

// The name and order number of a save, checked before anything is written.
struct Entry {
  Value name;
  long long order;
};
Entry postedEntry(const Request& rq) {
  // Braced values are evaluated from left to right, so the name is checked before the order
  // number.
  return {requireFits(rq["newTitle"], kNameWidth), requireOrderNumber(rq["OrderNumber"])};
}

void deleteClass(runtime::PageContext& ctx, long long key) {
  // Declared outside the block because its file list is still needed once the transaction has
  // ended.
  RemovedArticles removed;
  {
    auto tx = ctx.db().begin();
    // Deleting the class row first makes its count the test for existence: 0 means the key has
    // gone, and result leaves before subclasses or articles are touched.
    if (ctx.db().execute("DELETE FROM OA_Infor_Class WHERE ClassID = ?", {key}) == 0) result(ctx, kGone);
    ctx.db().execute("DELETE FROM OA_Infor_SubClass WHERE ClassID = ?", {key});
    removed = removeArticles(ctx, "ClassID = ?", {key});
    tx.commit();
  }
  // Files go after the commit because a file cannot be rolled back: if the transaction failed, the
  // articles would remain and still need them.
  removeArticleFiles(ctx, removed.files);
  result(ctx, "删除成功");
}

void deleteSubClass(runtime::PageContext& ctx, long long key) {
  RemovedArticles removed;
  {
    auto tx = ctx.db().begin();
    // Only this subclass and the articles carrying its key are removed; the parent class and its
    // other subclasses stay.
    if (ctx.db().execute("DELETE FROM OA_Infor_SubClass WHERE SubClassID = ?", {key}) == 0) result(ctx, kGone);
    removed = removeArticles(ctx, "SubClassID = ?", {key});
    tx.commit();
  }
  removeArticleFiles(ctx, removed.files);
  result(ctx, "删除成功");
}

void addClass(runtime::PageContext& ctx, bool save) {
  // Naming the action alone leaves add true, and hidden stays empty because a new class has no key
  // yet.
  if (!save) return writeForm(ctx, {"addclass"});
  const Entry e = postedEntry(ctx.request);
  ctx.db().execute("INSERT INTO OA_Infor_Class (Class, OrderNumber) VALUES (?, ?)", {e.name, e.order});
  result(ctx, "添加类别成功");
}

void editClass(runtime::PageContext& ctx, bool save) {
  const Request& rq = ctx.request;
  // Without a key there is no class to show or save, so the page ends with only the head written.
  if (rq["ClassID"].toText().empty()) runtime::endPage();
  const long long key = requireWhole(rq["ClassID"]);
  if (save) {
    const Entry e = postedEntry(rq);
    if (ctx.db().execute("UPDATE OA_Infor_Class SET Class = ?, OrderNumber = ? WHERE ClassID = ?",
                         {e.name, e.order, key}) == 0)
      result(ctx, kGone);
    result(ctx, "更新类别成功");
  }
  const auto row = rowOf(ctx, "SELECT Class, OrderNumber FROM OA_Infor_Class WHERE ClassID = ?", key);
  Form f{"editclass", false};
  f.hidden = "<input type=\"hidden\" name=\"ClassID\" id=\"ClassID\" value=\"" + html::attr(rq["ClassID"]) + "\">\n";
  // A key without a row still gives a form, with name and order empty; saving it finds no row to
  // update and tells kGone.
  if (row) {
    f.name = (*row)["Class"];
    f.order = (*row)["OrderNumber"];
  }
  writeForm(ctx, f);
}

void addSubClass(runtime::PageContext& ctx, bool save) {
  const Request& rq = ctx.request;
  if (save) {
    const long long parent = requireWhole(rq["ClassID"]);
    const Entry e = postedEntry(rq);
    // The parent is looked up before the insert, so a class deleted while the form was open gives
    // the kGone message instead of a subclass without a class.
    if (!rowOf(ctx, "SELECT ClassID FROM OA_Infor_Class WHERE ClassID = ?", parent)) result(ctx, kGone);
    ctx.db().execute("INSERT INTO OA_Infor_SubClass (ClassID, SubClass, OrderNumber) VALUES (?, ?, ?)",
                     {parent, e.name, e.order});
    result(ctx, "添加类别成功");
  }
  Form f{"addsub"};
  f.hidden = "<input type=\"hidden\" name=\"ClassID\" value=\"" + html::attr(rq["ClassID"]) + "\">\n";
  f.classLine = classLine(rq);
  f.nameLabel = "子类别名称：";
  writeForm(ctx, f);
}

void editSubClass(runtime::PageContext& ctx, bool save) {
  const Request& rq = ctx.request;
  if (rq["SubClassID"].toText().empty()) runtime::endPage();
  const long long key = requireWhole(rq["SubClassID"]);
  if (save) {
    const Entry e = postedEntry(rq);
    // ClassID is not part of the update, so an edited subclass stays under its class.
    if (ctx.db().execute("UPDATE OA_Infor_SubClass SET SubClass = ?, OrderNumber = ? WHERE SubClassID = ?",
                         {e.name, e.order, key}) == 0)
      result(ctx, kGone);
    result(ctx, "更新类别成功");
  }
  const auto row = rowOf(ctx, "SELECT SubClass, OrderNumber FROM OA_Infor_SubClass WHERE SubClassID = ?", key);
  Form f{"editsub", false};
  f.hidden = "<input type=\"hidden\" name=\"SubClassID\" id=\"SubClassID\" value=\"" +
             html::attr(rq["SubClassID"]) + "\">\n";
  f.classLine = classLine(rq);
  f.nameLabel = "子类别名称：";
  if (row) {
    f.name = (*row)["SubClass"];
    f.order = (*row)["OrderNumber"];
  }
  writeForm(ctx, f);
}

}  // namespace

void PQInfoaclassinfor::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.write(kHead);
  ctx.response.write(runtime::isIssueIDValidScript(""));
  ctx.response.write(kHeadAfterOrderCheck);
  // The right is tested before the action is read: a user without it gets the head, and no form,
  // save or delete runs. Keep this above the dispatch.
  if (!runtime::haspower(ctx, "CHKIFM01")) runtime::endPage();
  const Request& rq = ctx.request;
  const std::string action = rq["action"].toText();
  const bool save = rq["save"].toText() == "true";
  // The subclass delete carries its key in ClassID, as the list sends it.
  if (action == "delclass") deleteClass(ctx, requireWhole(rq["ClassID"]));
  if (action == "delsub") deleteSubClass(ctx, requireWhole(rq["ClassID"]));
  // These four come back after writing a form, and the page runs on to kEnd; with save=true they
  // end inside result. The action holds one value, so at most one branch is taken.
  if (action == "addclass") addClass(ctx, save);
  if (action == "editclass") editClass(ctx, save);
  if (action == "addsub") addSubClass(ctx, save);
  if (action == "editsub") editSubClass(ctx, save);
  ctx.response.write(kEnd);
}

}  // namespace lumora::information::classes
