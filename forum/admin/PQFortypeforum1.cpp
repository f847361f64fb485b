// The flat board editor: every board by key with one board's form. Its
// own form and links come back here, so its buttons save, load and delete;
// a deleted board takes its posts, in one transaction with the boards.
#include "forum/admin/pages.h"

#include "forum/admin/boards.h"
#include "forum/forum_frame.h"
#include "forum/posts.h"
#include "runtime/files/fs_helpers.h"
#include "platform/value/vb.h"
#include "runtime/frame/helpers.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::forum::admin {
namespace {

constexpr std::string_view kScript = R"HTML(<script language="javascript">
function cmd_Save_onclick() {
  var f = document.frm_Type_Forum;
  if (f.txt_fdForumName.value.replace(" ", "") == "") {
    alert("论坛类别名称不能为空！");
    f.txt_fdForumName.focus();
    return;
  }
  f.status.value = "save";
  f.submit();
}
function cmd_Clear_onclick() {
  var f = document.frm_Type_Forum;
  f.txt_fdTypeNo.value = "";
  f.txt_fdForumName.value = "";
  f.txt_fdforumdescribe.value = "";
}
function cmd_Del_onclick() {
  if (confirm("请确认是否要删除这些记录?")) {
    var f = document.frm_Type_Forum;
    f.status.value = "delete";
    f.submit();
  }
}
</script>
)HTML";

struct FormValues {
  std::string key, name, describe;
};

void getdepinfo(runtime::PageContext& ctx, const std::string& key, FormValues& form) {
  if (const auto k = whole::read(key, whole::kFormExactKey32)) {
    const auto row =
        ctx.db().query("SELECT fdTypeNo, fdforumname, fdforumdescribe FROM OA_forumtype WHERE fdTypeNo = ?", {*k});
    if (!row.eof()) {
      form = {vb::trim(row["fdTypeNo"].toText()), vb::trim(row["fdforumname"].toText()),
              vb::trim(row["fdforumdescribe"].isNull() ? "" : row["fdforumdescribe"].toText())};
      return;
    }
  }
  form = {vb::trim(ctx.request["txt_fdTypeNo"].toText()), vb::trim(ctx.request["txt_fdForumName"].toText()),
          vb::trim(ctx.request["txt_fdforumdescribe"].toText())};
}

void removeTicked(runtime::PageContext& ctx) {
  std::vector<long long> keys;
  for (const std::string& piece : vb::split(ctx.request["chk_Del"].toText(), ","))
    if (const auto k = whole::read(piece, whole::kFormExactKey32)) keys.push_back(*k);
  std::vector<std::string> freed;
  auto tx = ctx.db().begin();
  removeBoards(ctx, keys, freed);
  tx.commit();
  runtime::removeUploads(ctx, freed);
}

void save(runtime::PageContext& ctx, FormValues& form) {
  auto& db = ctx.db();
  const std::string name =
      runtime::shrinklonginput(ctx, Value(vb::trim(ctx.request["txt_fdForumName"].toText())), Value(20)).toText();
  const std::string describe =
      runtime::shrinklonginput(ctx, Value(vb::trim(ctx.request["txt_fdforumdescribe"].toText())), Value(60)).toText();
  const auto key = whole::read(ctx.request["txt_fdTypeNo"].toText(), whole::kFormExactKey32);
  const long long changed =
      key ? db.execute("UPDATE OA_forumtype SET fdforumname = ?, fdforumdescribe = ? WHERE fdTypeNo = ?",
                       {name, describe, *key})
          : 0;
  if (changed == 0)
    db.execute("INSERT INTO OA_forumtype (fdforumname, fdforumdescribe) VALUES (?, ?)", {name, describe});
  form.key.clear();
  form.name.clear();
}

std::string field(std::string_view label, const std::string& inputs) {
  return "<tr><td width=\"150\" align=\"right\" bgcolor=\"#f2f8ff\"><font color=\"#ff6000\">" + std::string(label) +
         "</font></td><td width=\"350\" bgcolor=\"#f2f8ff\">" + inputs + "</td></tr>\n";
}

}  // namespace

void PQFortypeforum1::I_init(runtime::PageContext& ctx) {
  startUp(ctx);
  if (!mayAdminister(ctx)) runtime::endPage();
  const std::string status = ctx.request["status"].toText();
  FormValues form;
  if (status == "delete") removeTicked(ctx);
  const std::string linked = ctx.request["sfdTypeNo"].toText();
  if (!linked.empty()) getdepinfo(ctx, linked, form);
  if (status == "get") getdepinfo(ctx, ctx.request["txt_fdTypeNo"].toText(), form);
  if (status == "save") save(ctx, form);

  auto& out = ctx.response;
  out.write("<html>\n<head>\n<title></title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<meta http-equiv=\"pragma\" content=\"no-cache\">\n<base target=\"_self\">\n<link rel=\"stylesheet\" "
            "href=\"../style.css\" type=\"text/css\" title=\"style\">\n<link rel=\"stylesheet\" href=\"../table.css\" "
            "type=\"text/css\">\n<script language=\"javascript\" src=\"../type.js\"></script>\n" +
            std::string(kScript) + "</head>\n<body leftmargin=\"5\" topmargin=\"5\" rightmargin=\"5\" bottommargin=\"0\">\n"
            "<table width=\"100%\" bgcolor=\"#ffffff\" border=\"1\" cellspacing=\"0\" bordercolor=\"#054B92\">\n"
            "<tr><td><b><font color=\"#ff6000\">论坛类别设定</font></b></td></tr>\n<tr><td>\n"
            "<form name=\"frm_Type_Forum\" method=\"post\" action=\"Type_Forum1.asp\">\n<table>\n" +
            field("论坛类别名称：", "<input type=\"hidden\" name=\"txt_fdTypeNo\" maxlength=\"6\" value=\"" +
                                       html::attr(form.key) + "\"><input type=\"text\" name=\"txt_fdForumName\" "
                                       "maxlength=\"20\" style=\"width:350px;height:21px\" tabindex=\"1\" value=\"" +
                                       html::attr(form.name) + "\">") +
            field("论坛简介：", "<input type=\"text\" name=\"txt_fdforumdescribe\" maxlength=\"60\" "
                               "style=\"width:350px;height:21px\" tabindex=\"2\" value=\"" + html::attr(form.describe) +
                               "\">") +
            "<tr><td colspan=\"2\" align=\"center\"><input type=\"button\" name=\"cmd_Save\" value=\"保　存\" "
            "tabindex=\"3\" class=\"buttons02\" onclick=\"cmd_Save_onclick()\"> <input type=\"button\" "
            "name=\"cmd_Clear\" value=\"清　空\" tabindex=\"4\" class=\"buttons02\" onclick=\"cmd_Clear_onclick()\"> "
            "<input type=\"button\" name=\"cmd_Del\" value=\"删　除\" tabindex=\"5\" class=\"buttons02\" "
            "onclick=\"cmd_Del_onclick()\"><input type=\"hidden\" name=\"status\" value=\"\"></td></tr>\n</table>\n"
            "</td></tr>\n<tr><td><b><font color=\"#ff6000\">论坛类别列表</font></b></td></tr>\n<tr><td>\n");
  std::string keyList;
  std::string list;
  for (const db::Row& r : ctx.db().query("SELECT fdTypeNo, fdforumname, fdforumdescribe FROM OA_forumtype ORDER BY fdTypeNo")) {
    const std::string key = r["fdTypeNo"].toText();
    keyList += (keyList.empty() ? "," : "") + key + ",";
    list += "<tr><td><a href=\"Type_Forum1.asp?status=Link&amp;sfdTypeNo=" + html::attr(url::param(key)) + "\">" +
            html::text(r["fdforumname"]) + "</a></td><td>" + html::text(r["fdforumdescribe"]) +
            "</td><td align=\"center\"><input type=\"checkbox\" name=\"chk_Del\" value=\"" + html::attr(key) +
            "\"></td></tr>\n";
  }
  if (list.empty())
    out.write(emptyBox("暂时没有论坛类别资料"));
  else
    out.write("<table width=\"100%\" border=\"1\" cellspacing=\"0\" bordercolorlight=\"#C0C0C0\" "
              "bordercolordark=\"#ffffff\">\n<tr bgcolor=\"#f2f8ff\"><td><font color=\"#ff6000\">论坛名称</font></td>"
              "<td><font color=\"#ff6000\">论坛简介</font></td><td align=\"center\"><font color=\"#ff6000\">是否删除</font>"
              "</td></tr>\n" + list + "</table>\n");
  out.write("<input type=\"hidden\" name=\"txt_Dep_List\" value=\"" + html::attr(keyList) +
            "\">\n</form>\n</td></tr>\n</table>\n</body>\n</html>\n");
}

}  // namespace lumora::forum::admin
