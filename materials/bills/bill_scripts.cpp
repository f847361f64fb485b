// The bill pages' heads. The routines keep the names the forms call; the
// handlers written "vbscript:..." in the markup run as JavaScript, where
// the prefix is a label.
#include "materials/bills/bill_scripts.h"

#include "materials/form_styles.h"

namespace lumora::materials::bills {
namespace {

// Builds the head of either bill page by joining constant blocks of links and client script with
// generated style and openWin blocks. billHead picks the blocks by page; both pages share kLinks
// and define their own IsNotOktype and deleteRecord under the same names, so just one of the two
// sets may go into a page. The routines find their fields by stem and line number, such as Price3,
// in document.form1, and run over five lines, the same count as kBillLines. Field names changed in
// the forms must be changed here as well.
constexpr std::string_view kLinks = R"~(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" type="text/css" href="../style.css" title="style">
<script language="JavaScript" src="../type.js"></script>
<link rel="stylesheet" type="text/css" href="../table.css">
<script language="JavaScript" src="../pqquellin.js"></script>
<script src="myse.js"></script>
)~";

// The bill display's amounts are wider than the form's.
std::string styleBlock(BillPage page) {
  // Only the first value depends on the page; the other three are shared, so changing one of them
  // alters the bill form and the display alike.
  return formStyleBlock({page == BillPage::Form ? 40 : 60, 60, "#eeeeee", "red"});
}

// MyTotalMoney returns early when the quantity or price can't be read, leaving the earlier amounts
// in place. It writes the line's TotalMoney before the loop because the loop reads all five
// amounts back from the fields: with 12.50 in one line and 7.50 in another the total becomes 20.
// Lines whose amount can't be read are left out of the sum. The sum starts from 0n, so amountUnits
// has to give BigInt values; adding a plain number to it would throw.
constexpr std::string_view kFormScripts = R"~(<script id="clientEventHandlersVBS" language="javascript">
hideWhilePrinting(["submit", "btnp", "TrFooter", "TrHeader", "TrLeftBar"]);
</script>
<script id="clientEventHandlersVBS" language="javascript">
// The line's amount and cost amount, and the bill total, exact.
function MyTotalMoney(n) {
	var f = document.form1;
	var number = amountUnits(f.elements["Number" + n].value), price = amountUnits(f.elements["Price" + n].value);
	if (number === null || price === null) return;
	f.elements["TotalMoney" + n].value = formatAmount(timesUnits(number, price));
	var cost = amountUnits(f.elements["CostPrice" + n].value);
	if (cost !== null) f.elements["CostMoney" + n].value = formatAmount(timesUnits(number, cost));
	var total = 0n;
	for (var i = 1; i <= 5; i++) {
		var amount = amountUnits(f.elements["TotalMoney" + i].value);
		if (amount !== null) total += amount;
	}
	f.OrderTotalMoney.value = formatAmount(total);
}
</script>
)~";

// IsNotOktype returns true when the form may be sent, the reverse of what its name suggests;
// refuse shows the message, moves the focus and returns false, so each failed test ends the check
// at once. Lines with an empty CS_Number are skipped. The day is tested against 1 to 31 whatever
// the month, so 31 in month 2 passes here and is left to billDateOf on the server. deleteRecord
// does not touch CSID: a cleared line that still posts its key is what tells correctBill to delete
// the stored row.
constexpr std::string_view kFormChecks = R"~(<script language="javascript">
function refuse(message, field) {
	alert(message);
	if (field && field.focus) field.focus();
	return false;
}
function trimmed(field) { return String(field.value).replace(/^\s+|\s+$/g, ""); }
function IsNotOktype() {
	var f = document.form1, source = f.source.value;
	if (source == "WZCRK" || source == "edit") {
		if (!f.StoreRoom || f.StoreRoom.value == "") return refuse("库房不能为空", f.StoreRoom);
		for (var n = 1; n <= 5; n++) {
			if (f.elements["CS_Number" + n].value == "") continue;
			var number = f.elements["Number" + n], price = f.elements["Price" + n], total = f.elements["TotalMoney" + n];
			if (number.value == "") return refuse("数量不能为空", number);
			if (amountUnits(number.value) === null) return refuse("数量必须是数字", number);
			if (price.value == "") return refuse("单价不能为空", price);
			if (amountUnits(price.value) === null) return refuse("单价必须是数字", price);
			if (total.value == "") return refuse("金额不能为空", total);
			if (amountUnits(total.value) === null) return refuse("金额必须是数字", total);
		}
		if (trimmed(f.year) == "") return refuse("年不能为空", f.year);
		if (!IsNumeric(trimmed(f.year))) return refuse("年必须是数字", f.year);
		if (trimmed(f.month) == "") return refuse("月不能为空", f.month);
		if (!IsNumeric(trimmed(f.month))) return refuse("月必须是数字", f.month);
		var month = CInt(trimmed(f.month));
		if (month < 1 || month > 12) return refuse("月必须在1-12之间", f.month);
		if (trimmed(f.day) == "") return refuse("日不能为空", f.day);
		if (!IsNumeric(trimmed(f.day))) return refuse("日必须是数字", f.day);
		var day = CInt(trimmed(f.day));
		if (day < 1 || day > 31) return refuse("日必须在1-31之间", f.day);
		if (trimmed(f.HandleMan) == "") return refuse("经手人不能为空", f.HandleMan);
		if (trimmed(f.MaterialMan) == "") return refuse("保管员不能为空", f.MaterialMan);
	} else if (source == "lookthrough") {
		if (trimmed(f.financeman) == "") return refuse("会计姓名不能为空！", f.financeman);
	}
	return true;
}
function deleteRecord(n) {
	var f = document.form1;
	var stems = ["CS_Number", "materialName", "standard", "size", "JLUnit", "JGUnit", "Number", "Price", "TotalMoney"];
	for (var i = 0; i < stems.length; i++) f.elements[stems[i] + n].value = "";
}
</script>
)~";

// Here IsNotOktype tests the bill's contents for "WZCRK" alone and the accountant for
// "lookthrough"; any other source passes untested. A stock-out must also carry a work-order
// number: "P999-999" loses its first letter and splits into "999" and "999", both numeric, while
// "P999" is refused for want of the dash. The HTML comment marks around the routines count in
// JavaScript as one-line comments, the closing one only at the start of its line.
constexpr std::string_view kDisplayScripts = R"~(<script language="javascript">
<!--
function trimmed(field) { return String(field.value).replace(/^\s+|\s+$/g, ""); }
// The work-order number: "P" or "p", digits, "-", digits (a further part
// is not looked at).
function dispatchMessage(value) {
	var form = "\n\n正确形式为 P***-**\n\n其中*为 0-9中的字符\n\n例如 P999-999";
	if (value.indexOf("-") < 0 || (value.charAt(0) != "P" && value.charAt(0) != "p")) return "派工单号形式不正确" + form;
	var parts = value.substring(1).split("-");
	if (!IsNumeric(parts[0]) || !IsNumeric(parts[1])) return "派工单号不正确" + form;
	return "";
}
function IsNotOktype() {
	var f = document.form1, source = f.source.value;
	if (source == "WZCRK") {
		if (f.Target.value == "out") {
			if (trimmed(f.DispatchBill) == "") { alert("派工单号不能为空"); return false; }
			var wrong = dispatchMessage(f.DispatchBill.value);
			if (wrong != "") { alert(wrong); return false; }
		}
		for (var n = 1; n <= 5; n++) {
			if (f.elements["CS_Number" + n].value == "") continue;
			var number = f.elements["Number" + n].value, price = f.elements["Price" + n].value, total = f.elements["TotalMoney" + n].value;
			if (number == "") { alert("数量不能为空"); return false; }
			if (amountUnits(number) === null) { alert("数量必须是数字"); return false; }
			if (price == "") { alert("单价不能为空"); return false; }
			if (amountUnits(price) === null) { alert("单价必须是数字"); return false; }
			if (total == "") { alert("金额不能为空"); return false; }
			if (amountUnits(total) === null) { alert("金额必须是数字"); return false; }
		}
		if (trimmed(f.year) == "") { alert("年不能为空"); return false; }
		if (!IsNumeric(trimmed(f.year))) { alert("年必须是数字"); return false; }
		if (trimmed(f.month) == "") { alert("月不能为空"); return false; }
		if (!IsNumeric(trimmed(f.month))) { alert("月必须是数字"); return false; }
		var month = CInt(trimmed(f.month));
		if (month < 1 || month > 12) { alert("月必须在1-12之间"); return false; }
		if (trimmed(f.day) == "") { alert("日不能为空"); return false; }
		if (!IsNumeric(trimmed(f.day))) { alert("日必须是数字"); return false; }
		var day = CInt(trimmed(f.day));
		if (day < 1 || day > 31) { alert("日必须在1-31之间"); return false; }
		if (trimmed(f.HandleMan) == "") { alert("经手人不能为空"); return false; }
		if (trimmed(f.MaterialMan) == "") { alert("保管员不能为空"); return false; }
	} else if (source == "lookthrough") {
		if (trimmed(f.financeman) == "") { alert("会计姓名不能为空！"); return false; }
	}
	return true;
}
function deleteRecord(n) {
	var f = document.form1;
	var stems = ["CS_Number", "materialName", "standard", "size", "JLUnit", "JGUnit", "Price", "TotalMoney"];
	for (var i = 0; i < stems.length; i++) f.elements[stems[i] + n].value = "";
}
-->
</script>
)~";

}  // namespace

std::string billHead(BillPage page) {
  // hideWhilePrinting is called while the head is still being parsed, so kLinks with its external
  // scripts has to come before kFormScripts. The other routines run later, on the form's events.
  if (page == BillPage::Form)
    return std::string(kLinks) + styleBlock(page) + std::string(kFormScripts) + openWinScript(250) +
           std::string(kFormChecks);
  // The display gets neither MyTotalMoney nor the print handlers.
  return std::string(kLinks) + styleBlock(page) + openWinScript(300) + std::string(kDisplayScripts);
}

}  // namespace lumora::materials::bills
