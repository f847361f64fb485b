// The card form: a new card, or one of the user's own cards to change,
// filed under one of the user's own classes.
#include "desk/cards/pages.h"

#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::desk::cards {
namespace {

// Writes the form for entering a new card or changing an old one. I_init settles mode, key and
// owner, loads the card for an edit, and then writes the page from top to bottom; without a loaded
// card the text fields come out empty. The form posts to AddressListInforDo.asp, with mode and key
// carried in hidden inputs. The script's check() runs before the submit and tests each box by
// itself: month 13 is stopped here, but 31 in February passes and is refused only when the card is
// stored.
constexpr std::string_view kScripts = R"HTML(<script language="javascript">
function ShowConfig(url)
{
  pickerOpen(url, {width: 420, height: 390, args: ""}, function (value) { window.location.reload(); });
}
function GoBack()
{
  history.back();
}
function check()
{
  var f = document.form1;
  if (f.CardClass.value == "") { alert("请选择名片类别！"); f.CardClass.focus(); return false; }
  if (f.Name.value == "") { alert("请填写用户姓名"); f.Name.focus(); return false; }
  if (f.Email.value != "" && !IsValidEmail(f.Email.value)) { alert("请填写正确的电子信箱！"); f.Email.focus(); return false; }
  if (f.byear.value != "" && !isNumber(f.byear.value)) { alert("对不起,年必须为数字。"); f.byear.focus(); return false; }
  if (f.bmonth.value != "") {
    if (!isNumber(f.bmonth.value)) { alert("对不起,月份必须为数字。"); f.bmonth.focus(); return false; }
    if (f.bmonth.value < 1 || f.bmonth.value > 12) { alert("对不起,“月”的有效范围1-12。"); f.bmonth.focus(); return false; }
  }
  if (f.bday.value != "") {
    if (!isNumber(f.bday.value)) { alert("对不起,日必须为数字。"); f.bday.focus(); return false; }
    if (f.bday.value < 1 || f.bday.value > 31) { alert("对不起,“日”的有效范围1-31。"); f.bday.focus(); return false; }
  }
  return true;
}
</script>
)HTML";

// Puts only the value through html::attr. Label, name and max enter the markup as given, so they
// have to be fixed texts, as in the calls below.
std::string textRow(std::string_view label, std::string_view name, std::string_view max, const std::string& value) {
  return "<tr><td width=\"115\" nowrap>" + std::string(label) + "</td><td width=\"495\"><input type=\"text\" name=\"" +
         std::string(name) + "\" class=\"middletext\" maxlength=\"" + std::string(max) + "\" value=\"" +
         html::attr(value) + "\"></td></tr>\n";
}

}  // namespace

// Mode is checked before the first write, so a request with any mode other than add or edit ends
// without a form. The order of the writes is the order of the HTML, and later parts close the tags
// that earlier ones open.
void PQaddresslistinfo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const std::string mode = ctx.request["AddOrEdit"].toText();
  // Kept as text because it goes back into the hidden input unchanged; it is read as a number only
  // for the card query.
  const std::string key = ctx.request["ZQID"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();
  // Both queries below are bound to this name, so neither the card nor the class list can come
  // from another user's book.
  const Value owner = ctx.session.get("UserName");
  // Stays empty for a new card, for an unreadable key and for a key that is not among the user's
  // cards. In the last two cases the blank form still posts mode edit, and the storing page then
  // reports the record as missing.
  std::optional<db::Row> card;
  if (mode == "edit") {
    // A key that is no whole number names no card: the empty form.
    if (const auto k = whole::read(key, whole::kFormKey))
      for (const auto& r : ctx.db().query("SELECT * FROM ZQ_AddressList WHERE ZQID = ? AND UserName = ?", {*k, owner}))
        card = r;
  }
  // Looks at card on each call and gives empty text when there is none, so the rows below need no
  // separate case for a new card.
  auto field = [&](const char* col) { return card ? (*card)[col].toText() : std::string(); };
  // A new card starts with 男 chosen. A stored value that is neither of the two choices leaves both
  // radio buttons unchecked.
  const std::string sex = card ? (*card)["Sex"].toText() : "男";
  std::string by, bm, bd;
  // A null or empty birthday is skipped before toDate, and the three boxes stay blank. A birthday
  // of 7 March 1985 fills them with 1985, 3 and 7, without leading zeros.
  if (card && !(*card)["Birthday"].isNull() && !(*card)["Birthday"].isEmpty()) {
    const Date b = (*card)["Birthday"].toDate();
    by = std::to_string(b.year), bm = std::to_string(b.month), bd = std::to_string(b.day);
  }
  auto& out = ctx.response;
  out.write(R"(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript" src="PQQUELLIN.js"></script>
<script language="javascript" src="type.js"></script>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<title></title>
)");
  out.write(runtime::pickerScriptTag());
  out.write(kScripts);
  // The literal is wrapped in std::string because the heading chosen after it is a plain character
  // pointer, and two of those cannot be added.
  out.write(std::string(R"HTML(</head>
<body leftmargin="0" topmargin="7" marginwidth="0">
<form method="post" action="AddressListInforDo.asp" name="form1" id="form1" onsubmit="return check()">
<table width="95%" border="0" cellspacing="0" cellpadding="0" align="center">
<tr><td bgcolor="#F5F5F5">
<table border="1" cellspacing="0" cellpadding="0" width="100%" bordercolorlight="#808080" bordercolordark="#FFFFFF">
<tr><td bgcolor="#336699" height="19"><font color="#FFFFFF">&nbsp;<img src="images/arrow1.gif">&nbsp;)HTML") +
            (mode == "add" ? "新建联系人信息" : "修改联系人信息") + "</font></td></tr>\n<tr><td>\n<table border=\"0\" width=\"100%\">\n");
  // The first choice has an empty value, which check() refuses, so the user has to pick a class.
  std::string classes = "<option value=\"\">---选择类别---</option>";
  // OAID settles the order of classes with the same OrderNumber. The card's class is found by
  // comparing texts; if that class has gone, no option is marked and the empty first choice shows.
  for (const auto& r : ctx.db().query(
           "SELECT OAID, ClassName FROM OA_CardClass WHERE UserName = ? ORDER BY OrderNumber, OAID", {owner}))
    classes += "<option value=\"" + html::attr(r["OAID"].toText()) + "\"" +
               (card && r["OAID"].toText() == field("CardClass") ? " selected" : "") + ">" +
               html::text(r["ClassName"].toText()) + "</option>";
  // When the class dialog hands back, ShowConfig reloads this page so that the class list is read
  // again.
  out.write("<tr><td width=\"115\" nowrap>类别<font color=\"#ff0000\">*</font></td><td width=\"495\"><select name=\"CardClass\">" +
            classes + "</select> <span style=\"cursor:pointer;color:blue\" onmouseover=\"this.style.color='red'\" "
            "onmouseout=\"this.style.color='blue'\" onclick=\"ShowConfig('OA_CardClassTab.asp')\">添加类别</span></td></tr>\n");
  // Mode and key travel with the name row. The key is whatever the request held, number or not,
  // and is therefore escaped.
  out.write("<tr><td width=\"115\" nowrap>姓名<font color=\"#ff0000\">*</font></td><td width=\"495\"><input type=\"hidden\" "
            "name=\"AddOrEdit\" value=\"" + html::attr(mode) + "\"><input type=\"hidden\" name=\"ZQID\" value=\"" +
            html::attr(key) + "\"><input type=\"text\" name=\"Name\" class=\"middletext\" maxlength=\"25\" value=\"" +
            html::attr(field("Name")) + "\"></td></tr>\n");
  out.write(std::string("<tr><td width=\"115\" nowrap>性别<font color=\"#ff0000\">*</font></td><td width=\"495\">") +
            "<input type=\"radio\" name=\"sex\" value=\"男\"" + (sex == "男" ? " checked" : "") + ">男 " +
            "<input type=\"radio\" name=\"sex\" value=\"女\"" + (sex == "女" ? " checked" : "") + ">女</td></tr>\n");
  // The three values need no escaping: they are either empty or digits from std::to_string.
  out.write("<tr><td width=\"115\" nowrap>生日</td><td width=\"495\"><input type=\"text\" name=\"byear\" class=\"yeartext\" "
            "size=\"4\" maxlength=\"4\" value=\"" + by + "\">年<input type=\"text\" name=\"bmonth\" class=\"monthtext\" "
            "size=\"2\" maxlength=\"2\" value=\"" + bm + "\">月<input type=\"text\" name=\"bday\" class=\"monthtext\" "
            "size=\"2\" maxlength=\"2\" value=\"" + bd + "\">日</td></tr>\n");
  out.write(textRow("电话", "Telphone", "30", field("Telphone")) + textRow("手机", "Mobile", "15", field("Mobile")) +
            textRow("传呼", "BP", "30", field("BP")) + textRow("电子信箱", "Email", "100", field("Email")) +
            textRow("邮编", "Zip", "6", field("ZIP")) + textRow("地址", "Address", "25", field("Address")));
  // A textarea holds its value as element content, not in an attribute, hence html::text here
  // where the other fields use html::attr.
  out.write("<tr><td width=\"115\" nowrap>备注</td><td width=\"495\"><textarea name=\"Remark\" rows=\"4\" cols=\"50\">" +
            html::text(field("Remark")) + "</textarea></td></tr>\n");
  // Closes the inner field table, then the bordered one, and puts the buttons in the outer table,
  // which is closed last with the form.
  out.write(R"HTML(<tr><td width="115" nowrap>&nbsp;</td><td width="495">&nbsp;</td></tr>
</table>
</td></tr>
</table>
</td></tr>
<tr><td height="10"></td></tr>
<tr><td align="right"><input type="submit" name="btnOK" value="确认" class="buttons02">　<input type="button" name="btnret" value="返回" class="buttons02" onclick="GoBack()"></td></tr>
</table>
</form>
</body>
</html>
)HTML");
}

}  // namespace lumora::desk::cards
