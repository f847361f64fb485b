// The pop-up that renames a first class; its id never changes.
#include "materials/catalogue/pages.h"

#include "materials/catalogue/class_pages.h"
#include "materials/popup_form.h"
#include "materials/popup_result.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::materials::catalogue {

// Opens the form for the class named by FirstClassID, or stores the new name when save carries the
// value "MaterialFirstClass". That value must match the one in the form's action address, or the
// post would just open the form again.
void PQMatmaterialfirs3::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN12")) runtime::endPage();
  // On opening, the id comes from the link in the first-class list; on saving, from the hidden
  // field of the form. Both use the name FirstClassID, so one read serves both.
  const Value id = ctx.request["FirstClassID"];
  auto& out = ctx.response;
  // This branch ends the page before the head below is written, so a save answers with the output
  // of writePopupSaved() and not with a form.
  if (ctx.request["save"].toText() == "MaterialFirstClass") {
    const std::string name = ctx.request["CSName"].toText();
    checkClassName(name);
    // A count of zero is taken to mean that the class was deleted while the form stood open, and
    // the user is told so instead of being shown a success.
    const bool saved =
        ctx.db().execute("UPDATE CS_MaterialFirstClass SET CSName = ? WHERE FirstClassID = ?", {name, id}) > 0;
    writePopupSaved(ctx, saved ? std::string_view("类别修改成功") : kClassGone);
    runtime::endPage();
  }
  out.write(R"~(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript">
function IsNotOkinfosource() {
  if (document.form1.CSName.value == "") { alert("物资大类名称不能为空"); return false; }
  return true;
}
</script>
<title>物资大类修改</title>
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
</head>
)~");
  const db::Recordset rs =
      ctx.db().query("SELECT FirstClassID, CSName FROM CS_MaterialFirstClass WHERE FirstClassID = ?", {id});
  // Reached when the class has gone before the form could be shown; the page ends here, so the
  // fields below are read from an existing row.
  if (rs.eof()) {
    writePopupSaved(ctx, kClassGone);
    runtime::endPage();
  }
  out.write(popupFormStart({.action = "MaterialFirstClassEdit.asp?save=MaterialFirstClass",
                            .onsubmit = "return IsNotOkinfosource()",
                            .legend = "修改大类",
                            .bodyExtra = "onload=\"form1.CSName.focus();\"",
                            .tableAttributes = ""}));
  // The id travels in a hidden input and is not offered for change. Both values stand inside
  // quoted attributes, hence html::attr(): a quote in a class name would otherwise end the value
  // early.
  out.write("<tr><td><input type=\"hidden\" name=\"FirstClassID\" id=\"FirstClassID\" value=\"" +
            html::attr(rs["FirstClassID"]) + "\">类别名称：<input type=\"text\" name=\"CSName\" id=\"CSName\" "
            "maxlength=\"25\" class=\"middletext\" value=\"" + html::attr(rs["CSName"]) + "\"></td></tr>\n");
  out.write(popupFormEnd({.submitLabel = "保存", .closeName = "button1", .columns = 1}));
}

}  // namespace lumora::materials::catalogue
