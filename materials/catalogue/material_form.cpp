// The material pop-ups' head and rows.
#include "materials/catalogue/material_form.h"

#include "runtime/text/html.h"

namespace lumora::materials::catalogue {

// Builds the markup the material pop-ups share: a head with the script IsNotOktype, and the rows
// of text inputs. The script finds its fields by name in a form that must be called form1, so the
// names written by materialInputs and those read in the script have to change together. It stops
// at the first failing field, shows one message and returns false.
std::string materialFormHead(std::string_view title, ClassChecks classes) {
  std::string out = R"~(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../pqquellin.js"></script>
<script language="javascript" src="myse.js"></script>
<script language="javascript">
function IsNotOktype() {
  var f = document.form1;
)~";
  // Ask needs selects named reqlevel1 and reqlevel2 in the form; without them the script would
  // fail on reading their value.
  if (classes == ClassChecks::Ask)
    out += "  if (f.reqlevel1.value == \"\") { alert(\"物资大类不能为空\"); return false; }\n"
           "  if (f.reqlevel2.value == \"\") { alert(\"物资小类不能为空\"); return false; }\n";
  out += R"~(  if (f.CSName.value == "") { alert("名称不能为空"); return false; }
  if (f.MaxNumber.value != "" && !IsNumeric(f.MaxNumber.value)) { alert("最高储量必须是数字"); return false; }
  if (f.MiniNumber.value != "" && !IsNumeric(f.MiniNumber.value)) { alert("最底储量必须是数字"); return false; }
  return true;
}
</script>
)~";
  return out + "<title>" + std::string(title) + "</title>\n</head>\n";
}

// Only the value is encoded, so label and name must be fixed markup from the caller.
std::string materialInput(std::string_view label, std::string_view name, std::string_view value,
                          int maxLength) {
  return "<tr><td align=\"right\">" + std::string(label) + "</td><td><input type=\"text\" name=\"" +
         std::string(name) + "\" class=\"longtext\"" +
         (maxLength > 0 ? " maxlength=\"" + std::to_string(maxLength) + "\"" : std::string()) + " value=\"" +
         html::attr(value) + "\"></td></tr>\n";
}

std::string materialInputs(const MaterialValues& v) {
  // The two storage limits pass 0 and so get no maxlength; the script lets them stay blank but
  // otherwise wants a number.
  return materialInput("名称：", "CSName", v.CSName, 25) + materialInput("规格：", "CSStandard", v.CSStandard, 30) +
         materialInput("型号：", "CSModel", v.CSModel, 30) + materialInput("计量单位：", "Unit", v.Unit, 5) +
         materialInput("价格单位：", "MoneyUnit", v.MoneyUnit, 5) +
         materialInput("最高存量：", "MaxNumber", v.MaxNumber, 0) +
         materialInput("最低存量：", "MiniNumber", v.MiniNumber, 0);
}

}  // namespace lumora::materials::catalogue
