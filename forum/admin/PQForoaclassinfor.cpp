// The pop-up editor of categories and boards. Keys and order numbers are
// read as decimal numbers before any statement; a delete takes the posts
// of its boards in the same transaction; an edit, a new board or a delete
// that finds nothing to act on says so instead of reporting success.
#include "forum/admin/pages.h"

#include "forum/admin/boards.h"
#include "forum/posts.h"
#include "runtime/files/fs_helpers.h"
#include "platform/value/vb.h"
#include "runtime/output/ordered_form.h"
#include "runtime/text/html.h"

namespace lumora::forum::admin {
namespace {

constexpr std::string_view kGone = "对不起，您要修改的类别已经不存在。";

constexpr std::string_view kHead = R"HTML(<html>
<head>
<title>类别编辑</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css" title="style">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
)HTML";

constexpr std::string_view kCheck = R"HTML(function check() {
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
<body leftmargin="5" topmargin="5" bgcolor="#ffffff">
)HTML";

// The pop-up's last word: off the screen, the alert, then the tree again.
[[noreturn]] void finish(runtime::PageContext& ctx, std::string_view text) {
  ctx.response.write("<script language=\"javascript\">\nwindow.moveTo(-8000, -100);\nalert(\"" + js::str(text) +
                     "\");\nwindow.close();\nif (window.opener) window.opener.location.reload();\n</script>\n");
  runtime::endPage();
}

struct FormRow {
  std::string label, field;
};

void writeForm(runtime::PageContext& ctx, std::string_view action, std::string_view legend, std::string hiddenField,
               const std::vector<FormRow>& rows, std::string_view save, std::string_view close) {
  std::string s = "<form name=\"form1\" method=\"post\" action=\"OA_ClassInfor.asp?action=" + std::string(action) +
                  "&amp;save=true\" onsubmit=\"return check()\">\n<fieldset style=\"border:1px solid #6699cc\">"
                  "<legend><b><font color=\"#ff6000\">" + std::string(legend) + "</font></b></legend>\n" +
                  hiddenField + "<table width=\"100%\" bgcolor=\"#f2f8ff\" cellpadding=\"4\">\n";
  for (const FormRow& r : rows) s += "<tr><td align=\"left\">" + r.label + r.field + "</td></tr>\n";
  s += "<tr><td align=\"center\"><input type=\"submit\" name=\"btnAdd\" value=\"" + std::string(save) +
       "\" class=\"buttons02\"> <input type=\"button\" name=\"button\" value=\"" + std::string(close) +
       "\" class=\"buttons02\" onclick=\"window.close()\"></td></tr>\n</table></fieldset>\n</form>\n";
  ctx.response.write(s);
}

std::string input(std::string_view name, const std::string& value, int max) {
  return "<input type=\"text\" name=\"" + std::string(name) + "\" size=\"20\" maxlength=\"" + std::to_string(max) +
         "\" class=\"middletext\" value=\"" + html::attr(value) + "\">";
}

std::string hiddenKey(std::string_view name, const std::string& value) {
  return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + html::attr(value) + "\">\n";
}

void categoryForm(runtime::PageContext& ctx, bool edit, const std::string& key, const std::string& name,
                  const std::string& order) {
  writeForm(ctx, edit ? "editclass" : "addclass", edit ? "修改类别" : "新增类别",
            edit ? hiddenKey("ClassID", key) : std::string(),
            {{"类别名称：", input("newTitle", name, 10)}, {"序&nbsp;&nbsp;&nbsp;&nbsp;号：", input("OrderNumber", order, 5)}},
            edit ? "更新" : "保存", "关闭");
}

void boardForm(runtime::PageContext& ctx, bool edit, const std::string& key, const std::string& name,
               const std::string& order, const std::string& describe) {
  writeForm(ctx, edit ? "editsub" : "addsub", edit ? "修改类别" : "新增类别",
            hiddenKey(edit ? "fdTypeNo" : "ClassID", key),
            {{"类别&nbsp;&nbsp;名称：", html::text(ctx.request["class"])},
             {"子类别名称：", input("newTitle", name, 10)},
             {"序&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;号：", input("OrderNumber", order, 5)},
             {"论坛&nbsp;&nbsp;简介：", "<textarea name=\"txt_fdforumdescribe\" rows=\"3\" cols=\"26\">" +
                                       html::text(describe) + "</textarea>"}},
            edit ? "更新" : " 保 存 ", edit ? "关闭" : " 关 闭 ");
}

std::string text(const Value& v) { return v.isNull() || v.isEmpty() ? std::string() : v.toText(); }

void deleteCategory(runtime::PageContext& ctx) {
  auto& db = ctx.db();
  const long long key = decimal(ctx.request["ClassID"]);
  auto tx = db.begin();
  const long long gone = db.execute("DELETE FROM OA_ForumTypeParent WHERE ClassID = ?", {key});
  std::vector<long long> boards;
  for (const db::Row& r : db.query("SELECT fdTypeNo FROM OA_forumtype WHERE ParentID = ?", {key}))
    boards.push_back(r["fdTypeNo"].toInt64());
  std::vector<std::string> freed;
  removeBoards(ctx, boards, freed);
  tx.commit();
  runtime::removeUploads(ctx, freed);
  finish(ctx, gone ? "删除成功" : kGone);
}

void deleteBoard(runtime::PageContext& ctx) {
  auto& db = ctx.db();
  const long long key = decimal(ctx.request["ClassID"]);
  auto tx = db.begin();
  std::vector<std::string> freed;
  const long long gone = removeBoards(ctx, {key}, freed);
  tx.commit();
  runtime::removeUploads(ctx, freed);
  finish(ctx, gone ? "删除成功" : kGone);
}

void category(runtime::PageContext& ctx, bool edit) {
  const bool save = ctx.request["save"].toText() == "true";
  auto& db = ctx.db();
  if (!edit) {
    if (!save) return categoryForm(ctx, false, "", "", "");
    const long long order = decimal(ctx.request["OrderNumber"]);
    db.execute("INSERT INTO OA_ForumTypeParent (class, OrderNumber) VALUES (?, ?)",
               {vb::left(ctx.request["newTitle"].toText(), 50), order});
    finish(ctx, "添加类别成功");
  }
  const std::string keyText = ctx.request["ClassID"].toText();
  if (keyText.empty()) runtime::endPage();
  const long long key = decimal(Value(keyText));
  if (save) {
    const long long order = decimal(ctx.request["OrderNumber"]);
    const long long changed = db.execute("UPDATE OA_ForumTypeParent SET class = ?, OrderNumber = ? WHERE ClassID = ?",
                                         {vb::left(ctx.request["newTitle"].toText(), 50), order, key});
    finish(ctx, changed ? "更新类别成功" : kGone);
  }
  const auto row = db.query("SELECT class AS Class, OrderNumber FROM OA_ForumTypeParent WHERE ClassID = ?", {key});
  categoryForm(ctx, true, keyText, row.eof() ? "" : text(row["Class"]), row.eof() ? "" : text(row["OrderNumber"]));
}

void board(runtime::PageContext& ctx, bool edit) {
  const bool save = ctx.request["save"].toText() == "true";
  auto& db = ctx.db();
  const std::string name = vb::left(ctx.request["newTitle"].toText(), 50);
  const std::string describe = ctx.request["txt_fdforumdescribe"].toText();
  if (!edit) {
    const std::string parentText = ctx.request["ClassID"].toText();
    if (!save) return boardForm(ctx, false, parentText, "", "", "");
    const long long parent = decimal(Value(parentText));
    const long long order = decimal(ctx.request["OrderNumber"]);
    auto tx = db.begin();
    if (db.query("SELECT ClassID FROM OA_ForumTypeParent WHERE ClassID = ?", {parent}).eof()) finish(ctx, kGone);
    db.execute("INSERT INTO OA_forumtype (ParentID, fdforumname, fdforumdescribe, OrderNumber) VALUES (?, ?, ?, ?)",
               {parent, name, describe, order});
    tx.commit();
    finish(ctx, "添加类别成功");
  }
  const std::string keyText = ctx.request["fdTypeNo"].toText();
  if (keyText.empty()) runtime::endPage();
  const long long key = decimal(Value(keyText));
  if (save) {
    const long long order = decimal(ctx.request["OrderNumber"]);
    const long long changed = db.execute(
        "UPDATE OA_forumtype SET fdforumname = ?, fdforumdescribe = ?, OrderNumber = ? WHERE fdTypeNo = ?",
        {name, describe, order, key});
    finish(ctx, changed ? "更新类别成功" : kGone);
  }
  const auto row =
      db.query("SELECT fdforumname, OrderNumber, fdforumdescribe FROM OA_forumtype WHERE fdTypeNo = ?", {key});
  if (row.eof()) return boardForm(ctx, true, keyText, "", "", "");
  boardForm(ctx, true, keyText, text(row["fdforumname"]), text(row["OrderNumber"]), text(row["fdforumdescribe"]));
}

}  // namespace

void PQForoaclassinfor::I_init(runtime::PageContext& ctx) {
  startUp(ctx);
  ctx.response.write(std::string(kHead) + "<script language=\"javascript\">\n" +
                     runtime::isIssueIDValidScript("") + std::string(kCheck));
  if (!mayAdminister(ctx)) runtime::endPage();
  const std::string action = ctx.request["action"].toText();
  if (action == "delclass") deleteCategory(ctx);
  if (action == "addclass") category(ctx, false);
  if (action == "editclass") category(ctx, true);
  if (action == "delsub") deleteBoard(ctx);
  if (action == "addsub") board(ctx, false);
  if (action == "editsub") board(ctx, true);
  ctx.response.write("</body>\n</html>\n");
}

}  // namespace lumora::forum::admin
