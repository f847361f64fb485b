// The pop-up that adds a first class under the next free id.
#include "materials/catalogue/pages.h"

#include "materials/catalogue/class_pages.h"
#include "materials/material_codes.h"
#include "materials/popup_form.h"
#include "materials/popup_result.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::materials::catalogue {
namespace {

// Runs in the browser and stops an empty name before it is posted; checkClassName() looks at the
// name again in save(). The function's name must match the onsubmit given to popupFormStart(), and
// it finds the input through a form called form1.
constexpr std::string_view kCheck = R"~(<script language="javascript">
function IsNotOkinfosource() {
  if (document.form1.CSName.value == "") { alert("物资大类名称不能为空"); return false; }
  return true;
}
</script>
)~";

// The name is checked and stored as posted, without trimming. The check comes before the
// transaction begins.
void save(runtime::PageContext& ctx) {
  const std::string name = ctx.request["CSName"].toText();
  checkClassName(name);
  // Keeps the choice of the next id and the INSERT that takes it in one transaction; when no id is
  // left, the method returns without commit().
  auto tx = ctx.db().begin();
  const std::optional<std::string> id = newFirstClassId(ctx.db());
  if (!id) {
    writePopupRefused(ctx, kCodesUsedUp);
    return;
  }
  ctx.db().execute("INSERT INTO CS_MaterialFirstClass (FirstClassID, CSName) VALUES (?, ?)", {*id, name});
  tx.commit();
  // Comes after commit(), so success is reported once the class is stored.
  writePopupSaved(ctx, "添加类别成功");
}

}  // namespace

// One page for two requests: the form, and its own post with action=save. The CHKFIN12 test stands
// ahead of both, so the post is held to the same right as the form.
void PQMatmaterialfirs2::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN12")) runtime::endPage();
  auto& out = ctx.response;
  // Written before the action is tested, so the message from save() lands behind the same head as
  // the form does.
  out.write(R"~(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../pqquellin.js"></script>
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="myse.js"></script>
)~");
  out.write(kCheck);
  out.write("<title>添加物资大类</title>\n</head>\n");
  if (ctx.request["action"].toText() == "save") {
    save(ctx);
    runtime::endPage();
  }
  // The onload script puts the cursor into CSName, so that input has to keep its name and stay in
  // form1.
  out.write(popupFormStart({.action = "MaterialFirstClassAdd.asp?action=save",
                            .onsubmit = "return IsNotOkinfosource()",
                            .legend = "新增大类",
                            .bodyExtra = "onload=\"form1.CSName.focus();\"",
                            .tableAttributes = ""}));
  out.write("<tr><td>类别名称：<input type=\"text\" name=\"CSName\" id=\"CSName\" size=\"20\" maxlength=\"25\" "
            "class=\"middletext\"></td></tr>\n");
  // One column, because the form's table has a single cell in its row; the caption and the input
  // share it.
  out.write(popupFormEnd({.submitLabel = "保存", .closeName = "button1", .columns = 1}));
}

}  // namespace lumora::materials::catalogue
