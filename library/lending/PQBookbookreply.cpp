// The reply form of one application the reply list shows (states "1" to
// "3"): the material, the applicant and the application over the reply
// note, with 同意 and 不同意, each confirmed before the post. The note starts
// with the application text as stored.
#include "library/lending/pages.h"

#include "library/borrow_form.h"
#include "library/borrow_panels.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::library::lending {
namespace {

constexpr std::string_view kCheck = R"JS(function check(parm)
{
  var question = parm == "2" ? "确实不同意借阅申请吗？" : parm == "3" ? "确实同意借阅申请吗？" : "";
  if (question == "" || !confirm(question)) return;
  document.form1.OPR.value = parm;
  document.form1.submit();
}
)JS";

constexpr std::string_view kButtons =
    "<input type=\"button\" name=\"btnOK\" id=\"btnOK\" value=\"同意\" class=\"buttons02\" onclick=\"check('3')\">&nbsp;"
    "<input type=\"button\" name=\"btnCancle\" id=\"btnCancle\" value=\"不同意\" class=\"buttons02\" "
    "onclick=\"check('2')\">&nbsp;"
    "<input type=\"button\" name=\"btnret\" id=\"btnret\" value=\"返回\" class=\"buttons02\" onclick=\"GoBack()\">";

constexpr Panel kPanels[] = {Panel::Material, Panel::Applicant, Panel::Application};

}  // namespace

void PQBookbookreply::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKBOO03")) runtime::endPage();
  const auto key = ctx.request.number("BOID");
  if (!key) runtime::endPage();
  const auto record = borrowRecord(ctx.db(), *key);
  const std::string stag = record ? (*record)["Stag"].toText() : "";
  if (stag != "1" && stag != "2" && stag != "3") runtime::endPage();

  writeFormTop(ctx, {.title = "资料借阅回复", .action = "BOOK_ReplyDo.asp", .checked = false, .check = std::string(kCheck),
                     .hiddenFields = hiddenField("OPR", "") + hiddenField("BOID", ctx.request["BOID"])});
  writeBorrowPanels(ctx, {.panels = kPanels, .links = PanelLinks::ToTop, .bodies = PanelBodies::Hidden}, &*record,
                    (*record)["BookID"]);
  writeFormEnd(ctx,
               "<tr><td nowrap colspan=\"4\">回复说明<br><textarea name=\"HContent\" id=\"HContent\" rows=\"8\" "
               "cols=\"108\">" + html::text((*record)["SContent"]) + "</textarea></td></tr>\n",
               kButtons);
}

}  // namespace lumora::library::lending
