// The pop-up that adds a material: its two classes chosen from lists that
// myse.js narrows in the browser, its code the next of its second class.
#include "materials/catalogue/pages.h"

#include "materials/catalogue/class_options.h"
#include "materials/catalogue/material_form.h"
#include "materials/material_codes.h"
#include "materials/popup_form.h"
#include "materials/popup_result.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::materials::catalogue {
namespace {

// The classes of the post: the second class must exist and belong to the
// first class posted; nullopt after the refusal.
std::optional<SecondClass> postedClasses(runtime::PageContext& ctx) {
  // An empty first class is refused before the database is asked for the second one.
  const std::string first = ctx.request["reqlevel1"].toText();
  if (first.empty()) {
    writePopupRefused(ctx, "物资大类不能为空");
    return std::nullopt;
  }
  const std::optional<SecondClass> second = findSecondClass(ctx.db(), ctx.request["reqlevel2"]);
  // The order of the two tests matters: second is read only once it is known to hold a class. A
  // second class under another first class gets the same refusal as a missing one. If the post
  // names first class "01" and the class found has firstClassId "02", nothing is returned.
  if (!second || second->firstClassId != first) {
    writePopupRefused(ctx, "物资小类不能为空");
    return std::nullopt;
  }
  return second;
}

// Leaves without a message of its own when postedClasses() returns nothing, because the refusal
// has been written there. I_init() ends the page after this call whatever the outcome.
void save(runtime::PageContext& ctx) {
  const std::optional<SecondClass> classes = postedClasses(ctx);
  if (!classes) return;
  const auto& r = ctx.request;
  const MaterialFields f{r["CSName"], r["CSStandard"], r["CSModel"], r["Unit"],
                         r["MoneyUnit"], r["MaxNumber"], r["MiniNumber"]};
  // Nothing is tested after this call, so a refusal has to leave save() from inside it. It stands
  // before begin(), so no transaction is open while the fields are checked.
  checkMaterialFields(f);
  // Choosing the code and inserting the row that uses it belong to one transaction. The return for
  // used-up codes leaves without commit().
  auto tx = ctx.db().begin();
  const std::optional<std::string> code = newMaterialCode(ctx.db(), classes->id);
  if (!code) {
    writePopupRefused(ctx, kCodesUsedUp);
    return;
  }
  // Both class ids come from the class that was found, not from the raw post. The ten values must
  // stay in the order of the ten columns, and the two bounds go through storedBound() where the
  // other fields are stored as text.
  ctx.db().execute(
      "INSERT INTO CS_Material (FirstClassID, SecondClassID, CS_Number, CSName, CSStandard, CSModel, Unit,"
      " MoneyUnit, MaxNumber, MiniNumber) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {classes->firstClassId, classes->id, *code, f.CSName.toText(), f.CSStandard.toText(), f.CSModel.toText(),
       f.Unit.toText(), f.MoneyUnit.toText(), storedBound(f.MaxNumber), storedBound(f.MiniNumber)});
  tx.commit();
  writePopupSaved(ctx, "添加物资成功");
}

}  // namespace

// No return follows the endPage() calls, so the method relies on endPage() not coming back;
// otherwise the form would be written after a denied right or a finished save.
void PQMatmaterialadd::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN14")) runtime::endPage();
  auto& out = ctx.response;
  // The head goes out before the action is looked at, since the form and the result of save() both
  // follow it. Ask fits this form, which has the two class lists; the edit form has none and
  // passes Skip.
  out.write(materialFormHead("添加物资", ClassChecks::Ask));
  if (ctx.request["action"].toText() == "save") {
    save(ctx);
    runtime::endPage();
  }
  out.write(popupFormStart({.action = "MaterialAdd.asp?action=save",
                            .onsubmit = "return IsNotOktype();",
                            .legend = "新增物资",
                            .fieldsetStyle = "height:87%"}));
  out.write("<tr><td align=\"right\">物资大类：</td><td><select name=\"reqlevel1\" id=\"reqlevel1\" "
            "class=\"longtext\" onchange=\"return fillreqcontent(form1)\">");
  out.write(firstClassOptions(ctx));
  out.write("</select></td></tr>\n<tr><td align=\"right\">物资小类：</td><td><select name=\"reqlevel2\" "
            "id=\"reqlevel2\" class=\"longtext\" onchange=\"return fillreqtype(form1)\">");
  // Kept in a string because the same options are written twice: into the visible reqlevel2 and
  // into the hidden reqlevel2total, which leaves a full copy in the page when the visible list is
  // narrowed.
  const std::string seconds = secondClassOptions(ctx);
  out.write(seconds);
  out.write("</select><select name=\"reqlevel2total\" id=\"reqlevel2total\" class=\"longtext\" "
            "style=\"height:0px;width:0px;visibility:hidden\">");
  out.write(seconds);
  out.write("</select></td></tr>\n");
  out.write(materialInputs({.MoneyUnit = "元"}));
  out.write(popupFormEnd({}));
}

}  // namespace lumora::materials::catalogue
