// The return form of a record the return list shows (states "4" and "5"):
// the record's history in seven panels over the returned count, its
// condition and the note, posted to the return save.
#include "library/returns/pages.h"

#include "library/borrow_form.h"
#include "library/borrow_panels.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::library::returns {
namespace {

constexpr Panel kPanels[] = {Panel::Material, Panel::Applicant, Panel::Application, Panel::Replier,
                             Panel::Reply,    Panel::Lender,    Panel::Lending};

// The field names are the ones the return save reads. The six characters allowed for the count
// match its upper limit of 999999, and 1, 2 and 3 are the only conditions it accepts, so a new
// option here needs a change there too.
constexpr std::string_view kRows =
    "<tr><td nowrap colspan=\"2\">归还数量<font color=\"#ff0000\">*</font><input type=\"text\" name=\"GNumber\" "
    "id=\"GNumber\" class=\"longtext\" maxlength=\"6\" value=\"\"></td><td nowrap colspan=\"2\">状态"
    "<font color=\"#ff0000\">*</font><select name=\"IsStatus\" id=\"IsStatus\" size=\"1\">\n"
    "<option value=\"1\">完好</option>\n<option value=\"2\">损坏</option>\n<option value=\"3\">丢失</option>\n"
    "</select></td></tr>\n<tr><td nowrap colspan=\"4\">归还说明<br><textarea name=\"GContent\" id=\"GContent\" "
    "rows=\"8\" cols=\"108\"></textarea></td></tr>\n<tr><td colspan=\"4\"><font color=\"#ff0000\">*号要求必须填写"
    "</font></td></tr>\n";

}  // namespace

void PQBookbookreturn::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKBOO05")) runtime::endPage();
  const auto key = ctx.request.number("BOID");
  // The key is dereferenced right after this, so the code relies on endPage not returning.
  if (!key) runtime::endPage();
  const auto record = borrowRecord(ctx.db(), *key);
  // A key without a record gives an empty state, which the next test turns away together with the
  // other states; *record below is therefore reached only when there is a record.
  const std::string stag = record ? (*record)["Stag"].toText() : "";
  if (stag != "4" && stag != "5") runtime::endPage();

  // The count check here runs in the browser before the form is sent; the save checks the count
  // again for itself. The hidden BOID is what tells the save which record to return.
  writeFormTop(ctx, {.title = "资料借阅", .action = "BOOK_ReturnDo.asp", .check = countCheck("GNumber", "归还数量必须是数字。"),
                     .hiddenFields = hiddenField("OPR", "") + hiddenField("BOID", ctx.request["BOID"])});
  // The panels are given the record already read above, along with the key of its material.
  writeBorrowPanels(ctx, {.panels = kPanels, .links = PanelLinks::ToTop, .bodies = PanelBodies::Hidden}, &*record,
                    (*record)["BookID"]);
  writeFormEnd(ctx, kRows, kConfirmButtons);
}

}  // namespace lumora::library::returns
