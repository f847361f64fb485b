// The pop-up that renames a second class; it never moves the class to
// another first class.
#include "materials/catalogue/pages.h"

#include "materials/catalogue/class_pages.h"
#include "materials/popup_form.h"
#include "materials/popup_result.h"
#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::materials::catalogue {

// Shows the form for SecondClassID, or stores the new name when save carries "infocontent", the
// value set in the form's action address.
void PQMatmaterialseco3::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN13")) runtime::endPage();
  const Value id = ctx.request["SecondClassID"];
  auto& out = ctx.response;
  // Written ahead of the save branch, so the saved message, the message for a missing class and
  // the form all follow the same head.
  out.write(secondClassHead(ClassScripts::Plain));
  if (ctx.request["save"].toText() == "infocontent") {
    // The name is trimmed before it is checked, so the check and the UPDATE work on the same text.
    const std::string name = vb::trim(ctx.request["CSName"].toText());
    checkClassName(name);
    // The UPDATE sets CSName alone and finds the class by its own id. If no row was changed, the
    // class is reported as gone.
    const bool saved =
        ctx.db().execute("UPDATE CS_MaterialSecondClass SET CSName = ? WHERE SecondClassID = ?", {name, id}) > 0;
    writePopupSaved(ctx, saved ? std::string_view("修改类别成功") : kClassGone);
    runtime::endPage();
  }
  // The LEFT JOIN lets a class be renamed even when its first class has no row. FirstName is an
  // alias because both tables have a CSName column.
  const db::Recordset rs = ctx.db().query(
      "SELECT s.SecondClassID, s.CSName, f.CSName AS FirstName FROM CS_MaterialSecondClass s"
      " LEFT JOIN CS_MaterialFirstClass f ON f.FirstClassID = s.FirstClassID WHERE s.SecondClassID = ?",
      {id});
  if (rs.eof()) {
    writePopupSaved(ctx, kClassGone);
    runtime::endPage();
  }
  out.write(popupFormStart({.action = "MaterialSecondClassEdit.asp?save=infocontent",
                            .onsubmit = "",
                            .legend = "修改物资小类",
                            .bodyExtra = "onload=\"form1.CSName.focus();\"",
                            .fieldsetStyle = "padding:2px 4px",
                            .tableAttributes = "cellpadding=\"2\" cellspacing=\"0\""}));
  // The first class is shown as plain text and has no input, so the post does not carry it. The
  // hidden SecondClassID is what tells the save branch which row to change.
  out.write("<tr><td nowrap>大类名称：</td><td><font size=\"2\">" + html::text(rs["FirstName"]) +
            "</font><input type=\"hidden\" name=\"SecondClassID\" id=\"SecondClassID\" value=\"" +
            html::attr(rs["SecondClassID"]) + "\"></td></tr>\n");
  // The old name is escaped for a quoted attribute, so a quote inside it does not cut the value
  // short.
  out.write("<tr><td nowrap>小类名称：</td><td><input type=\"text\" name=\"CSName\" id=\"CSName\" maxlength=\"25\" "
            "class=\"middletext\" style=\"height:22px;width:150px\" value=\"" + html::attr(rs["CSName"]) +
            "\"></td></tr>\n");
  out.write(popupFormEnd({}));
}

}  // namespace lumora::materials::catalogue
