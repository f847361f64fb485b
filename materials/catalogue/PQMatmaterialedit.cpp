// The pop-up that corrects a material: its classes shown by name, its
// seven descriptive fields in a form; the code and classes never change.
#include "materials/catalogue/pages.h"

#include "materials/catalogue/material_form.h"
#include "materials/decimal.h"
#include "materials/material_codes.h"
#include "materials/popup_form.h"
#include "materials/popup_result.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::materials::catalogue {
namespace {

// Shown in two cases: the material is already gone when the form is opened, or it goes while the
// form is open and the UPDATE finds no row.
constexpr std::string_view kGone = "对不起，您要修改的物资已经不存在。";

// Builds the UPDATE piece by piece, so a placeholder added to sql needs its value added to params
// at the same point. With a MaxNumber of "50" and the price unit and MiniNumber empty, the
// statement sets five columns and params holds six values, the code being the last.
void save(runtime::PageContext& ctx) {
  const auto& r = ctx.request;
  const MaterialFields f{r["CSName"], r["CSStandard"], r["CSModel"], r["Unit"],
                         r["MoneyUnit"], r["MaxNumber"], r["MiniNumber"]};
  checkMaterialFields(f);
  // An empty price unit or bound keeps the stored value.
  std::string sql = "UPDATE CS_Material SET CSName = ?, CSStandard = ?, CSModel = ?, Unit = ?";
  // These four columns are set on each save, so an empty value that passes checkMaterialFields()
  // replaces the stored one, unlike the three optional fields below.
  std::vector<Value> params{f.CSName.toText(), f.CSStandard.toText(), f.CSModel.toText(), f.Unit.toText()};
  if (!f.MoneyUnit.toText().empty()) {
    sql += ", MoneyUnit = ?";
    params.emplace_back(f.MoneyUnit.toText());
  }
  if (!f.MaxNumber.toText().empty()) {
    sql += ", MaxNumber = ?";
    params.push_back(storedBound(f.MaxNumber));
  }
  if (!f.MiniNumber.toText().empty()) {
    sql += ", MiniNumber = ?";
    params.push_back(storedBound(f.MiniNumber));
  }
  // The code goes in after the optional values because its placeholder stands in the WHERE clause
  // at the end of the statement.
  params.push_back(r["CS_Number"]);
  // The row count is the test for existence; no SELECT runs before the UPDATE.
  if (ctx.db().execute(sql + " WHERE CS_Number = ?", params) == 0) {
    writePopupSaved(ctx, kGone);  // closes and shows the list without it
    return;
  }
  writePopupSaved(ctx, "修改物资成功");
}

}  // namespace

// Serves both the opening of the form and its post. With action=save it stores and ends the page;
// otherwise it loads the material named by CS_Number and fills the form.
void PQMatmaterialedit::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN14")) runtime::endPage();
  auto& out = ctx.response;
  out.write(materialFormHead("物资修改", ClassChecks::Skip));
  if (ctx.request["action"].toText() == "save") {
    save(ctx);
    runtime::endPage();
  }
  // The LEFT JOINs keep a material whose first or second class has no row any more; inner joins
  // would make it look deleted. All three tables have a CSName column, so the two class names need
  // aliases of their own.
  const db::Recordset rs = ctx.db().query(
      "SELECT m.CS_Number, m.CSName, m.CSStandard, m.CSModel, m.Unit, m.MoneyUnit, m.MaxNumber, m.MiniNumber,"
      " f.CSName AS FirstName, s.CSName AS SecondName"
      " FROM CS_Material m"
      " LEFT JOIN CS_MaterialFirstClass f ON f.FirstClassID = m.FirstClassID"
      " LEFT JOIN CS_MaterialSecondClass s ON s.SecondClassID = m.SecondClassID"
      " WHERE m.CS_Number = ?",
      {ctx.request["CS_Number"]});
  if (rs.eof()) {
    writePopupSaved(ctx, kGone);
    runtime::endPage();
  }
  out.write(popupFormStart({.action = "MaterialEdit.asp?action=save",
                            .onsubmit = "return IsNotOktype();",
                            .legend = "物资修改",
                            .fieldsetStyle = "height:87%"}));
  // The form's address carries no code, so this hidden field is what brings CS_Number back to
  // save() for its WHERE clause.
  out.write("<tr><td align=\"right\">物资大类：</td><td><input type=\"hidden\" name=\"CS_Number\" value=\"" +
            html::attr(ctx.request["CS_Number"]) + "\">" + html::text(rs["FirstName"]) + "</td></tr>\n");
  out.write("<tr><td align=\"right\">物资小类：</td><td>" + html::text(rs["SecondName"]) + "</td></tr>\n");
  // The values are given by position: name, standard, model, unit, price unit, upper bound, lower
  // bound. Swapping two of them would put a value into the wrong input without a compile error.
  out.write(materialInputs({rs["CSName"].toText(), rs["CSStandard"].toText(), rs["CSModel"].toText(),
                            rs["Unit"].toText(), rs["MoneyUnit"].toText(), plainText(rs["MaxNumber"]),
                            plainText(rs["MiniNumber"])}));
  out.write(popupFormEnd({}));
}

}  // namespace lumora::materials::catalogue
