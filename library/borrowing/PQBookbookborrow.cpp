// The borrow application form: a new application for a material of the
// catalogue, or the applicant's change of their own application while it
// waits for a reply. It shows the material's panel and posts to the save.
#include "library/borrowing/pages.h"

#include "library/borrow_form.h"
#include "library/borrow_panels.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::library::borrowing {
namespace {

constexpr Panel kPanels[] = {Panel::Material};

}  // namespace

void PQBookbookborrow::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKBOO02")) runtime::endPage();
  const Request& rq = ctx.request;
  const std::string mode = rq["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();

  Value bookId = rq["BookID"], number, content;
  std::string_view title;
  if (rq["Source"].toText() == "Apply") {
    title = mode == "add" ? "资料借阅申请" : "修改资料";
    if (mode == "edit") {
      const auto key = rq.number("BOID");
      if (!key) throw VbError(vberr::kTypeMismatch, "类型不匹配");
      // Only the applicant's own application that waits for a reply.
      const db::Recordset rs = ctx.db().query(
          "SELECT BookID, SNumber, SContent FROM Book_BorrowInfor WHERE BOID = ? AND SUser = ? AND Stag = '1'",
          {*key, ctx.session.get("UserName").toText()});
      if (!rs.eof()) {
        bookId = rs["BookID"];
        number = rs["SNumber"];
        content = rs["SContent"];
      }
    }
  }
  writeFormTop(ctx, {.title = title, .action = "BOOK_BorrowDo.asp", .check = countCheck("SNumber", "申请数量必须是数字。"),
                     .hiddenFields = hiddenField("Source", rq["Source"]) + hiddenField("AddOrEdit", mode) +
                                     hiddenField("BOID", rq["BOID"]) + hiddenField("BookID", bookId)});
  writeBorrowPanels(ctx, {.panels = kPanels, .links = PanelLinks::ToTop, .bodies = PanelBodies::Shown}, nullptr,
                    bookId);
  writeFormEnd(ctx,
               "<tr><td nowrap>申请数量<font color=\"#ff0000\">*</font></td><td colspan=\"3\"><input type=\"text\" "
               "name=\"SNumber\" id=\"SNumber\" class=\"longtext\" maxlength=\"6\" value=\"" +
                   html::attr(number) + "\"></td></tr>\n<tr><td nowrap>申请说明</td><td colspan=\"3\"><textarea "
                   "name=\"SContent\" id=\"SContent\" rows=\"6\" cols=\"90\">" +
                   html::text(content) + "</textarea></td></tr>\n<tr><td colspan=\"4\"><font color=\"#ff0000\">"
                   "*号要求必须填写</font></td></tr>\n<tr><td colspan=\"4\"></td></tr>\n",
               kConfirmButtons);
}

}  // namespace lumora::library::borrowing
