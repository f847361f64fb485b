// The picker's class step: a first and a second class, narrowed in the
// browser by myse.js, posted to the material list.
#include "materials/catalogue/pages.h"

#include "materials/catalogue/access.h"
#include "materials/catalogue/class_options.h"
#include "runtime/frame/startup.h"

namespace lumora::materials::catalogue {

// The right is tested with mayPickMaterials(), not with the single right that the catalogue's own
// pages ask for.
void PQMatmaterialinor::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!mayPickMaterials(ctx)) runtime::endPage();
  auto& out = ctx.response;
  // In form1_onsubmit() a return of false stops the post; running off the end returns nothing, and
  // the browser then submits. The literal stops inside the open reqlevel1 list, so the options
  // must be the next thing written.
  out.write(R"~(<html>
<head>
<title>物资查询</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript" src="../pqquellin.js"></script>
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="myse.js"></script>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script id="clientEventHandlersJS" language="javascript">
function form1_onsubmit() {
  if (document.form1.reqlevel1.value == "") { alert("物资大类不能为空!"); return false; }
  if (document.form1.reqlevel2.value == "") { alert("物资小类不能为空!"); return false; }
}
</script>
</head>
<body leftmargin="5" topmargin="5" bgcolor="#ffffff">
<fieldset style="border:1px solid #6699cc" align="center">
<legend><b><font color="#ff6000">物 资 查 询</font></b></legend>
<form name="form1" id="form1" method="post" action="MaterialInOrOutS2.asp" onsubmit="return form1_onsubmit()">
<table width="100%" bgcolor="#f2f8ff">
<tr><td><b>物资大类</b></td><td><select name="reqlevel1" id="reqlevel1" style="height:22px;width:350px" onchange="return fillreqcontent(form1)">)~");
  const std::string firsts = firstClassOptions(ctx);
  // Read once and written twice below, so the visible and the hidden list start out with the same
  // options.
  const std::string seconds = secondClassOptions(ctx);
  out.write(firsts);
  // Closes the first list and opens the second. The pieces of markup and the options alternate, so
  // moving one write would put options outside their list.
  out.write(R"~(</select></td></tr>
<tr><td><b>物资小类</b></td><td><select name="reqlevel2" id="reqlevel2" style="height:22px;width:350px" onchange="return fillreqtype(form1)">)~");
  out.write(seconds);
  // The hidden list keeps the full set of second classes in the page while the visible one is
  // narrowed to the chosen first class.
  out.write(R"~(</select><select name="reqlevel2total" id="reqlevel2total" style="height:0px;width:0px;visibility:hidden">)~");
  out.write(seconds);
  out.write(R"~(</select></td></tr>
<tr><td colspan="2" align="center"><input type="submit" name="submit1" id="submit1" value="下一步" class="buttons02"></td></tr>
</table>
</form>
</fieldset>
</body>
</html>
)~");
}

}  // namespace lumora::materials::catalogue
