// The picker's material list: the materials of one second class in code
// order, four to a page, each with the link that writes it and its cost
// price into the opener's line and closes the picker.
#include "materials/catalogue/pages.h"

#include "materials/balances.h"
#include "materials/catalogue/access.h"
#include "materials/page_links.h"
#include "platform/value/vb.h"
#include "runtime/frame/startup.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"

namespace lumora::materials::catalogue {
namespace {

// Ten materials in a class make three pages, the last with two rows.
constexpr long long kPerPage = 4;

// changeWin() reads the number of the bill line from staticName in the eStatic frame and adds it
// to the field names, so line "3" fills CS_Number3, materialName3 and so on. With a value other
// than "1" to "5" it fills nothing and just closes the window. CostMoney becomes price times
// quantity: 2.5 and 4 give 10, and an empty quantity counts as 0. The seven parameters are matched
// by position with the call built for each row.
constexpr std::string_view kHead = R"~(<html>
<head>
<title>物资查询</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript" src="../pqquellin.js"></script>
<link rel="stylesheet" href="../style.css" type="text/css" title="style">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="myse.js"></script>
<script language="javascript">
function changeWin(CS_Number, MaterialName, CSStandard, CSModel, Unit, MoneyUnit, CostPrice) {
  var line = parent.eStatic.document.getElementById("staticName").value;
  if (line == "1" || line == "2" || line == "3" || line == "4" || line == "5") {
    var form = (top.creator || top.opener).document.forms["form1"];
    form.elements["CS_Number" + line].value = CS_Number;
    form.elements["materialName" + line].value = MaterialName;
    form.elements["standard" + line].value = CSStandard;
    form.elements["size" + line].value = CSModel;
    form.elements["JLUnit" + line].value = Unit;
    form.elements["JGUnit" + line].value = MoneyUnit;
    form.elements["CostPrice" + line].value = CostPrice;
    form.elements["CostMoney" + line].value = Number(CostPrice) * Number(form.elements["Number" + line].value);
  }
  parent.window.close();
}
</script>
</head>
<body leftmargin="5" topmargin="5" bgcolor="#ffffff">
<fieldset style="border:1px solid #6699cc" align="center">
<legend><b><font color="#ff6000">物 资 查 询</font></b></legend>
<table bgcolor="#ffffff" border="1" bordercolordark="#ffffff" bordercolorlight="#C0C0C0" width="100%" cellspacing="0">
<tr height="21" bgcolor="#E1E1E1">
<td align="left" nowrap>&nbsp;<font color="#ff6000"><b>物资编号</b></font></td>
<td align="left" nowrap>&nbsp;<font color="#ff6000"><b>名称</b></font></td>
<td align="left" nowrap>&nbsp;<font color="#ff6000"><b>规格</b></font></td>
<td align="left" nowrap>&nbsp;<font color="#ff6000"><b>型号</b></font></td>
<td align="left" nowrap>&nbsp;<font color="#ff6000"><b>选择</b></font></td>
</tr>
)~";

// Closes the fieldset, body and html that kHead opened; the table of materials is closed
// separately, before the page links.
constexpr std::string_view kEnd = R"~(<table width="100%"><tr class="TRText"><td align="center">&nbsp;<input type="button" id="button1" name="button1" value="上一步" class="buttons02" onclick="history.back()">&nbsp;&nbsp;<input type="button" id="button1" name="button1" value="关闭" class="buttons02" onclick="parent.window.close()">&nbsp;</td></tr></table>
</fieldset>
</body>
</html>
)~";

// One argument of changeWin inside the javascript: address: a script
// string without "%", which the address would decode first.
std::string argument(const std::string& raw) {
  // js::str() has to run first, because the backslash of \x25 is meant for the script and must not
  // be escaped itself. A name with "5%20" in it goes out with "5\x2520": decoding the address
  // finds no percent sign to act on, and the script then reads \x25 as "%".
  return "'" + vb::replace(js::str(raw), "%", "\\x25") + "'";
}

std::string cell(const Value& v) { return "<td align=\"left\" nowrap>&nbsp;" + html::text(v) + "&nbsp;</td>"; }

}  // namespace

// Writes the head, fetches one page of materials, looks up their balances together, then writes
// the rows, the page links and the end. The head leaves its table open for the rows.
void PQMatmaterialinor2::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!mayPickMaterials(ctx)) runtime::endPage();
  auto& out = ctx.response;
  out.write(kHead);
  runtime::search::ListQuery q;
  q.columns = "CS_Number, CSName, CSStandard, CSModel, Unit, MoneyUnit";
  q.from = "CS_Material";
  q.key = "CS_Number";
  // The second class alone selects the materials. reqlevel1 takes no part in the query and is just
  // passed on in the page links.
  q.where = "SecondClassID = ?";
  q.params = {ctx.request["reqlevel2"]};
  q.orderBy = "CS_Number";
  const runtime::search::Result r = runtime::search::run(ctx.db(), q, {}, ctx.request["PageNo"], kPerPage);
  // The codes of this page are collected first, so newestBalances() is called once for the page
  // and not once for each row.
  std::vector<std::string> codes;
  for (const db::Row& row : r.rows) codes.push_back(row["CS_Number"].toText());
  const std::map<std::string, Balance> balances = newestBalances(ctx.db(), codes);
  for (const db::Row& row : r.rows) {
    const std::string code = row["CS_Number"].toText();
    const auto it = balances.find(code);
    // A material without an entry in the map is passed on as nullopt, which leaves costPrice() to
    // decide the price of a material that has no balance.
    const std::string cost = costPrice(it == balances.end() ? std::nullopt : std::optional<Balance>(it->second));
    // The order is code, name, standard, model, unit, price unit, cost price, as changeWin()
    // declares its parameters. The values all pass through argument(), the cost price included.
    const std::string call = "javascript:changeWin(" + argument(code) + "," + argument(row["CSName"].toText()) +
                             "," + argument(row["CSStandard"].toText()) + "," + argument(row["CSModel"].toText()) +
                             "," + argument(row["Unit"].toText()) + "," + argument(row["MoneyUnit"].toText()) +
                             "," + argument(cost) + ")";
    // html::attr() wraps the finished address last. The browser undoes the layers in reverse:
    // first the attribute, then the address, then the script string.
    out.write("<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\""
              " onmouseout=\"this.bgColor='#ffffff'\">" + cell(row["CS_Number"]) + cell(row["CSName"]) +
              cell(row["CSStandard"]) + cell(row["CSModel"]) + "<td align=\"left\" nowrap>&nbsp;&nbsp;<a href=\"" +
              html::attr(call) + "\">选择</a></td></tr>\n");
  }
  out.write("</table>\n");
  // The form came by post, so the links have to repeat both classes in the address; without
  // reqlevel2 the next page would have no class to select by.
  out.write(pageLinks(r.paging, [&](long long page) {
    return "MaterialInOrOutS2.asp?PageNo=" + std::to_string(page) + "&reqlevel1=" +
           url::param(ctx.request["reqlevel1"]) + "&reqlevel2=" + url::param(ctx.request["reqlevel2"]);
  }));
  out.write(kEnd);
}

}  // namespace lumora::materials::catalogue
