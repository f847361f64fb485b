// The lending form of one agreed application (state "3", the lend list's
// rule): the record's first five panels over the lent count and the note,
// posted to the lending save. The note starts with the application text
// as stored.
#include "library/lending/pages.h"

#include "library/borrow_form.h"
#include "library/borrow_panels.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::library::lending {
namespace {

constexpr Panel kPanels[] = {Panel::Material, Panel::Applicant, Panel::Application, Panel::Replier, Panel::Reply};

}  // namespace

void PQBookbooklend::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKBOO04")) runtime::endPage();
  const auto key = ctx.request.number("BOID");
  if (!key) runtime::endPage();
  const auto record = borrowRecord(ctx.db(), *key);
  if (!record || (*record)["Stag"].toText() != "3") runtime::endPage();

  writeFormTop(ctx, {.title = "资料借阅", .action = "BOOK_LendDo.asp", .check = countCheck("JNumber", "借出数量必须是数字。"),
                     .hiddenFields = hiddenField("BOID", ctx.request["BOID"])});
  writeBorrowPanels(ctx, {.panels = kPanels, .links = PanelLinks::ToTop, .bodies = PanelBodies::Hidden}, &*record,
                    (*record)["BookID"]);
  writeFormEnd(ctx,
               "<tr><td nowrap colspan=\"4\">借出数量<font color=\"#ff0000\">*</font><br><input type=\"text\" "
               "name=\"JNumber\" id=\"JNumber\" class=\"longtext\" maxlength=\"6\" value=\"\"></td></tr>\n"
               "<tr><td nowrap colspan=\"4\">借出说明<br><textarea name=\"JContent\" id=\"JContent\" rows=\"8\" "
               "cols=\"108\">" + html::text((*record)["SContent"]) + "</textarea></td></tr>\n"
               "<tr><td colspan=\"4\"><font color=\"#ff0000\">*号要求必须填写</font></td></tr>\n",
               kConfirmButtons);
}

}  // namespace lumora::library::lending
