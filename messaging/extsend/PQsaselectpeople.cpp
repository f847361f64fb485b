// The recipient picker of the external composer: the user's business
// cards that carry an address, filtered by the user's card classes, moved
// between two lists in the browser. It hands back "*"-framed addresses,
// "$#@&!" and the display texts joined by "、".
#include "messaging/extsend/pages.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::extsend {
namespace {

// An entry's value is its address, or, as written at load, its address,
// "#" and its class key; the part before the first "#" is the address.
constexpr std::string_view kProcedures =
    "function addressOf(value) { var i = value.indexOf(\"#\"); return i < 0 ? value : value.substring(0, i); }\r\n"
    "function classOf(value) { return value.substring(value.lastIndexOf(\"#\") + 1); }\r\n"
    "function hasAddress(list, address) {\r\n"
    "\tfor (var i = 0; i < list.options.length; i++) if (addressOf(list.options[i].value) == address) return true;\r\n"
    "\treturn false;\r\n"
    "}\r\n"
    "function append(list, value, text) { list.options[list.options.length] = new Option(text, value); }\r\n"
    "function ChangeClass() {\r\n"
    "\tvar filter = document.getElementById(\"ZQID\").value;\r\n"
    "\tvar source = document.getElementById(\"SourcePosition\"), target = document.getElementById(\"TargetPosition\");\r\n"
    "\tsource.options.length = 0;\r\n"
    "\tfor (var i = 1; i <= TotalCount; i++) {\r\n"
    "\t\tvar address = addressOf(AddressArray[1][i]);\r\n"
    "\t\tif ((filter == \"ALL\" || filter == classOf(AddressArray[1][i])) && !hasAddress(target, address))\r\n"
    "\t\t\tappend(source, address, AddressArray[2][i]);\r\n"
    "\t}\r\n"
    "}\r\n"
    "function moveOne(from, to, message) {\r\n"
    "\tif (from.selectedIndex < 0) { alert(message); return; }\r\n"
    "\tvar entry = from.options[from.selectedIndex];\r\n"
    "\tvar address = addressOf(entry.value);\r\n"
    "\tif (!hasAddress(to, address)) append(to, address, entry.text);\r\n"
    "\tfrom.remove(from.selectedIndex);\r\n"
    "}\r\n"
    "function moveAll(from, to) {\r\n"
    "\tif (from.options.length == 0) return;\r\n"
    "\tfor (var i = 0; i < from.options.length; i++) {\r\n"
    "\t\tvar address = addressOf(from.options[i].value);\r\n"
    "\t\tif (!hasAddress(to, address)) append(to, address, from.options[i].text);\r\n"
    "\t}\r\n"
    "\tfrom.options.length = 0;\r\n"
    "}\r\n"
    "function doSeleOne() {\r\n"
    "\tmoveOne(document.getElementById(\"SourcePosition\"), document.getElementById(\"TargetPosition\"), "
    "\"请选择要增加的联系人！\");\r\n"
    "}\r\n"
    "function doDeSeleOne() {\r\n"
    "\tmoveOne(document.getElementById(\"TargetPosition\"), document.getElementById(\"SourcePosition\"), "
    "\"请选择要删除的联系人！\");\r\n"
    "}\r\n"
    "function doSeleAll() { moveAll(document.getElementById(\"SourcePosition\"), "
    "document.getElementById(\"TargetPosition\")); }\r\n"
    "function doDeSeleAll() { moveAll(document.getElementById(\"TargetPosition\"), "
    "document.getElementById(\"SourcePosition\")); }\r\n"
    "function SaveAndExit() {\r\n"
    "\tvar target = document.getElementById(\"TargetPosition\");\r\n"
    "\tif (target.options.length == 0) { alert(\"请选择联系人！\"); return; }\r\n"
    "\tvar addresses = \"*\", names = [];\r\n"
    "\tfor (var i = 0; i < target.options.length; i++) {\r\n"
    "\t\taddresses += target.options[i].value + \"*\";\r\n"
    "\t\tnames.push(target.options[i].text);\r\n"
    "\t}\r\n"
    "\twindow.returnValue = addresses + \"$#@&!\" + names.join(\"、\");\r\n"
    "\tpickerClose(window.returnValue);\r\n"
    "}\r\n";

}  // namespace

// Writes the visible form first and the script last. The lists therefore exist by the time the
// closing script fills them, and no onload handler is needed. The cards are gathered into a string
// before any script goes out, because their count has to be written ahead of them.
void PQsaselectpeople::I_init(runtime::PageContext& ctx) {
  // Runs before any output for the same reason as in PQsaselectaddress: a visitor who is not
  // signed in must not get the picker.
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  // One value serves both queries below, so the class filter and the cards are read for the same
  // account.
  const Value user = ctx.session["UserName"];
  auto& out = ctx.response;
  out.write("<html>\r\n<head>\r\n<title>选择联系人</title>\r\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
            "<link href=\"style.css\" rel=\"stylesheet\" type=\"text/css\">\r\n"
            "<script src=\"type.js\" type=\"text/javascript\"></script>\r\n");
  out.write(runtime::pickerScriptTag());
  out.write("</head>\r\n<body topmargin=\"10\" leftmargin=\"10\" bgcolor=\"#6699cc\">\r\n");
  out.write("<table width=\"100%\" border=\"0\"><tr><td align=\"center\">\r\n");
  out.write("<table width=\"350\" bgcolor=\"#f3f3f3\" border=\"1\" bordercolor=\"#000000\" bordercolordark=\"#ffffff\" "
            "cellpadding=\"0\" cellspacing=\"0\">\r\n");
  out.write("<tr><td colspan=\"3\" height=\"20\" bgcolor=\"#336699\" align=\"center\"><font color=\"#FFFFFF\">"
            "选择联系人</font></td></tr>\r\n");
  // ChangeClass compares this select's value with the class key of each card. "ALL" is the one
  // value it treats as matching every class, so the script and this option must keep the same
  // spelling. The other options carry the OAID, the same key that is written behind the "#" of
  // each card's value.
  out.write("<tr><td colspan=\"3\" nowrap>联系人类别<select name=\"ZQID\" id=\"ZQID\" onchange=\"ChangeClass()\">"
            "<option value=\"ALL\" selected>----所有类别----</option>");
  // Equal order numbers keep one order on every engine.
  for (const auto& row : ctx.db().query(
           "SELECT OAID, ClassName FROM OA_CardClass WHERE UserName = ? ORDER BY OrderNumber, OAID", {user}))
    out.write("<option value=\"" + html::attr(row["OAID"]) + "\">" + html::text(row["ClassName"]) + "</option>");
  out.write("</select></td></tr>\r\n");
  out.write("<tr><td height=\"30\" align=\"center\"><b>待选择联系人</b></td><td></td>"
            "<td align=\"center\"><b>已选择联系人</b></td></tr>\r\n");
  // Both lists allow a single selection, which is what moveOne relies on when it reads
  // selectedIndex. Double-clicking an entry calls the same function as the matching single-arrow
  // button.
  out.write("<tr><td><select name=\"SourcePosition\" id=\"SourcePosition\" size=\"12\" style=\"width:200px\" "
            "ondblclick=\"doSeleOne()\"></select></td>\r\n<td valign=\"middle\" align=\"center\">"
            "<input type=\"button\" name=\"bSAll\" id=\"bSAll\" class=\"buttonsShort\" value=\" >> \" title=\"选择所有联系人\" "
            "onclick=\"doSeleAll()\"><br><input type=\"button\" name=\"bSone\" id=\"bSone\" class=\"buttonsShort\" value=\" > \" "
            "title=\"选择当前联系人\" onclick=\"doSeleOne()\"><br><input type=\"button\" name=\"bDSone\" id=\"bDSone\" "
            "class=\"buttonsShort\" value=\" < \" title=\"取消当前选定联系人\" onclick=\"doDeSeleOne()\"><br>"
            "<input type=\"button\" name=\"bDSAll\" id=\"bDSAll\" class=\"buttonsShort\" value=\" << \" title=\"取消所有已选定联系人\" "
            "onclick=\"doDeSeleAll()\"></td>\r\n<td><select name=\"TargetPosition\" id=\"TargetPosition\" size=\"12\" "
            "style=\"width:200px\" ondblclick=\"doDeSeleOne()\"></select></td></tr>\r\n");
  out.write("<tr><td colspan=\"3\" height=\"40\" align=\"left\"><font color=\"red\">提示：</font>"
            "双击当前项可以添加/删除该项。</td></tr>\r\n");
  // Cancel calls pickerClose without a value and does not touch returnValue, so the choice made so
  // far is not handed over.
  out.write("<tr><td colspan=\"3\" align=\"center\"><input type=\"button\" name=\"btnSave\" id=\"btnSave\" class=\"buttons02\" "
            "value=\"保存\" onclick=\"SaveAndExit()\"> <input type=\"button\" name=\"btnCancle\" id=\"btnCancle\" class=\"buttons02\" "
            "value=\"取消\" onclick=\"pickerClose()\"></td></tr>\r\n");
  out.write("</table>\r\n</td></tr></table>\r\n");

  // Only cards the user owns and filed under a class of the user, with an
  // address; a card of a deleted class is not offered.
  std::string cards;
  // Doubles as the array index and the total, so it must go up exactly once for each card written.
  long long n = 0;
  // The user name is bound twice because card and class each have an owner, and both must be this
  // user. The inner join is what leaves out a card whose CardClass no longer matches a class.
  for (const auto& row : ctx.db().query(
           "SELECT c.OAID, c.ClassName, a.Email, a.Name FROM ZQ_AddressList a"
           " JOIN OA_CardClass c ON a.CardClass = c.OAID"
           " WHERE c.UserName = ? AND a.UserName = ? AND a.Email IS NOT NULL AND a.Email <> ''"
           " ORDER BY a.ZQID",
           {user, user})) {
    // Raised before use, so the first card gets index 1. The browser loops run from 1 to
    // TotalCount and never read index 0.
    const std::string i = std::to_string(++n);
    // For a first card with address a, class key 7, name Li and class Friends, this writes
    // AddressArray[1][1] = "a#7" and AddressArray[2][1] = "Li(Friends)". The key goes last because
    // classOf reads what follows the last "#", while addressOf reads up to the first. Each text is
    // joined first and passed through js::str as a whole before it goes between the quotes.
    cards += "AddressArray[1][" + i + "] = \"" + js::str(row["Email"].toText() + "#" + row["OAID"].toText()) +
             "\";\r\nAddressArray[2][" + i + "] = \"" +
             js::str(row["Name"].toText() + "(" + row["ClassName"].toText() + ")") + "\";\r\n";
  }
  // Written after the loop, when n is final. The three inner arrays make indexes 1 and 2
  // assignable, and the first one stays empty. Without cards TotalCount is 0 and the browser loops
  // do nothing.
  out.write("<script language=\"javascript\">\r\nvar TotalCount = " + std::to_string(n) +
            ";\r\nvar AddressArray = [[], [], []];\r\n");
  // These are plain assignments into AddressArray, so they must follow its declaration.
  out.write(cards);
  // The move functions keep one entry per address in the list they add to: if two cards share
  // address a, moving the second takes it out of the left list without adding it on the right. A
  // moved entry loses its class key, so one moved back shows under whatever class is chosen until
  // ChangeClass rebuilds the list. Saving Li(Friends) with address a and Wu(Work) with address b
  // returns "*a*b*$#@&!Li(Friends)、Wu(Work)".
  out.write(kProcedures);
  // The first fill keeps the full values such as "a#7", while ChangeClass later adds bare
  // addresses. SaveAndExit copies the values of the right list as they are, which works because
  // moveOne and moveAll pass each value through addressOf first. Any new way of filling that list
  // must do the same, or class keys end up in the result.
  out.write("(function () {\r\n\tvar source = document.getElementById(\"SourcePosition\");\r\n"
            "\tfor (var i = 1; i <= TotalCount; i++) append(source, AddressArray[1][i], AddressArray[2][i]);\r\n"
            "})();\r\n</script>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::messaging::extsend
