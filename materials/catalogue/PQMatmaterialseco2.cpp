// The pop-up that adds a second class to an existing first class under
// the next free id of that first class.
#include "materials/catalogue/pages.h"

#include "materials/catalogue/class_options.h"
#include "materials/catalogue/class_pages.h"
#include "materials/material_codes.h"
#include "materials/popup_form.h"
#include "materials/popup_result.h"
#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::materials::catalogue {
namespace {

void save(runtime::PageContext& ctx) {
  // The trimmed id is the one that is looked up, used for the new id and stored, so blanks around
  // the posted value never reach the table.
  const std::string first = vb::trim(ctx.request["FirstClassID"].toText());
  // The empty test comes first and spares the lookup. A first class that was deleted while the
  // form stood open gets the same refusal as one that was not chosen.
  if (first.empty() || !firstClassExists(ctx.db(), first)) {
    writePopupRefused(ctx, "对不起,物资大类不能为空");
    return;
  }
  // Trimming comes before the empty test, so a name of blanks alone is refused. checkClassName()
  // below then sees exactly the text that will be stored.
  const std::string name = vb::trim(ctx.request["CSName"].toText());
  if (name.empty()) {
    writePopupRefused(ctx, "对不起,物资小类不能为空");
    return;
  }
  checkClassName(name);
  auto tx = ctx.db().begin();
  // The id is chosen within the given first class, inside the transaction that also inserts it;
  // used-up ids end the method without commit().
  const std::optional<std::string> id = newSecondClassId(ctx.db(), first);
  if (!id) {
    writePopupRefused(ctx, kCodesUsedUp);
    return;
  }
  ctx.db().execute("INSERT INTO CS_MaterialSecondClass (FirstClassID, SecondClassID, CSName) VALUES (?, ?, ?)",
                   {first, *id, name});
  tx.commit();
  writePopupSaved(ctx, "添加类别成功");
}

}  // namespace

// Tests the right, writes the head, and then either stores the post or shows the form. The head
// comes first because both answers follow it.
void PQMatmaterialseco2::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN13")) runtime::endPage();
  auto& out = ctx.response;
  out.write(secondClassHead(ClassScripts::WithMyse));
  if (ctx.request["action"].toText() == "save") {
    save(ctx);
    runtime::endPage();
  }
  // No submit script is given here, so an empty class or name is met by the refusals in save().
  out.write(popupFormStart({.action = "MaterialSecondClassAdd.asp?action=save",
                            .onsubmit = "",
                            .legend = "添加物资小类",
                            .fieldsetStyle = "padding:2px 4px",
                            .tableAttributes = "cellpadding=\"2\" cellspacing=\"0\""}));
  out.write("<tr><td nowrap>物资大类：</td><td><select name=\"FirstClassID\" id=\"FirstClassID\" "
            "style=\"height:22px;width:150px\">");
  // The list is named FirstClassID, the name under which save() reads the chosen class.
  out.write(firstClassOptions(ctx));
  out.write("</select></td></tr>\n<tr><td nowrap>物资小类：</td><td><input type=\"text\" name=\"CSName\" "
            "id=\"CSName\" maxlength=\"25\" class=\"middletext\" style=\"height:22px;width:150px\"></td></tr>\n");
  out.write(popupFormEnd({}));
}

}  // namespace lumora::materials::catalogue
