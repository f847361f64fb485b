// The customers' registration form ("add") and the signed-in customer's
// profile form ("edit"): five fixed rows, then one row per field that
// administrators define for the customer table, written by the same field
// inputs and client checks as the staff record form. The stored password
// is never written into the form: an empty pair keeps it.
#include "helpdesk/portal/pages.h"

#include <optional>
#include <string>
#include <vector>

#include "runtime/access/customer_session.h"
#include "runtime/access/new_password.h"
#include "runtime/frame/startup.h"
#include "runtime/output/field_inputs.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::portal {
namespace {

// Names the table for the field definitions and the column list. The row's SELECT and the picture
// address below spell the name out themselves, so a change here must be made there too.
constexpr std::string_view kCustomerTable = "ZQ_Customer";

// The fixed checks of the form before the checks of its defined fields; in
// edit mode the password steps run only when a new password was typed.
constexpr std::string_view kFixedChecks = R"JS(function IsNotOkNewRecord() {
  var f = document.formnewrow;
  var legal = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
  var legalText = "合法字符只能是字母(a-z,A-Z)，数字(0-9)，下划线(_)。";
  if (f.UserName.value == "") return refuse("请填写客户账号", f.UserName);
  if (!allIn(f.UserName.value, legal)) return refuse("客户账号含有非法字符！\n" + legalText, f.UserName);
  if (f.TureName.value == "") return refuse("请填写客户姓名", f.TureName);
  if (f.addoreditinfo.value != "edit" || f.UserPassWord.value != "" || f.PassWord.value != "") {
    if (f.UserPassWord.value == "") return refuse("请填写密码", f.UserPassWord);
    if (!allIn(f.UserPassWord.value, legal)) return refuse("密码中含有非法字符！\n" + legalText, f.UserPassWord);
    if (newPasswordTooLong(f.UserPassWord)) return false;
    if (f.UserPassWord.value != f.PassWord.value) {
      f.UserPassWord.value = "";
      f.PassWord.value = "";
      return refuse("两次输入的密码不一致，请重新输入！", f.UserPassWord);
    }
  }
  if (!IsValidEmail(f.EmailAddress.value)) return refuse("请填写正确的邮件地址！", f.EmailAddress);
)JS";

// The label goes into the markup unescaped, so callers pass fixed text only. The flag adds just
// the red star; the checks themselves are in the form's script and in the save.
std::string labelCell(std::string_view label, bool required) {
  return "<td nowrap>&nbsp;<font color=\"ff6000\"><b>" + std::string(label) + "</b></font>" +
         (required ? "<font color=\"#ff0000\">&nbsp;*</font>" : "") + "</td>";
}

// Only the value is escaped, because it may be a customer's stored text; type and name must be
// literals. The length limit binds the browser alone, so the save has to test lengths again.
std::string input(std::string_view type, std::string_view name, int maxLength, const std::string& value) {
  return "<input type=\"" + std::string(type) + "\" name=\"" + std::string(name) + "\" id=\"" + std::string(name) +
         "\" class=\"longtext\" maxlength=\"" + std::to_string(maxLength) + "\" value=\"" + html::attr(value) + "\">";
}

// Writes the rows whose inputs kFixedChecks looks up by name, so renaming one here breaks the
// script and the save. A mode other than "add" gets the edit layout, with the account as plain
// text.
void writeFixedRows(runtime::PageContext& ctx, const std::string& mode, const std::optional<db::Row>& row) {
  auto& out = ctx.response;
  const bool add = mode == "add";
  // Without a row each column reads as empty text, which lets registration and profile share the
  // writes below.
  auto stored = [&](std::string_view column) { return row ? (*row)[column].toText() : std::string(); };
  const std::string account = stored("UserName");
  // On the profile the account can't be typed over, but a hidden UserName stays because
  // kFixedChecks reads that field in both modes. Altering it picks no other row:
  // PQhomenewcustomer2::I_init takes the account from the session when editing.
  out.write("<tr bgcolor=\"#E1E1E1\" height=\"21\">" + labelCell("客户账号", add) + "<td nowrap>" +
            (add ? input("text", "UserName", 16, "")
                 : html::text(account) + "<input type=\"hidden\" name=\"UserName\" id=\"UserName\" value=\"" +
                       html::attr(account) + "\">") +
            "</td></tr>\r\n");
  // The limit of 15 is the one fixedRefusal applies to TureName in the save.
  out.write("<tr bgcolor=\"#E0E0E0\" height=\"23\">" + labelCell("客户姓名", true) + "<td nowrap>" +
            input("text", "TureName", 15, stored("TureName")) + "</td></tr>\r\n");
  out.write("<tr bgcolor=\"#E1E1E1\" height=\"21\">" + labelCell("客户密码", true) + "<td nowrap>" +
            runtime::newPasswordInput("UserPassWord", "longtext", runtime::InputId::SameAsName,
                                      runtime::newPasswordHint(ctx)) +
            "</td></tr>\r\n");
  out.write("<tr bgcolor=\"#E0E0E0\" height=\"23\">" + labelCell("重复密码", true) + "<td nowrap>" +
            runtime::newPasswordInput("PassWord", "longtext", runtime::InputId::SameAsName) + "</td></tr>\r\n");
  // fixedRefusal also stops at 100, but by the string's size in bytes.
  out.write("<tr bgcolor=\"#E1E1E1\" height=\"21\">" + labelCell("电子邮件", true) + "<td nowrap>" +
            input("text", "EmailAddress", 100, stored("EmailAddress")) + "</td></tr>\r\n");
}

}  // namespace

void PQhomenewcustomer::I_init(runtime::PageContext& ctx) {
  ctx.server.setScriptTimeout(99999);
  runtime::openPageConnection(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value modeValue = ctx.request["addoreditinfo"];
  const std::string mode = modeValue.toText();
  const db::Recordset definitions = runtime::fieldDefinitions(ctx, kCustomerTable);
  // The row to edit comes from the signed-in customer, never from a request parameter.
  // Registration leaves this empty and skips requireCustomer, since a new customer has no account
  // yet.
  const std::string customer = mode == "edit" ? runtime::currentCustomer(ctx) : std::string();
  if (mode == "edit") runtime::requireCustomer(ctx, "");
  // Stays empty for a registration and also for a profile whose account has no row; the test
  // before the fixed rows tells the two apart.
  std::optional<db::Row> row;
  if (mode == "edit") {
    const db::Recordset rs = ctx.db().query("SELECT * FROM ZQ_Customer WHERE UserName = ?", {customer});
    if (!rs.eof()) row = rs.row();
  }
  const std::vector<std::string> columns = ctx.db().columnsOf(kCustomerTable);

  auto& out = ctx.response;
  // Another mode, say "view", gets no title and a form with blank values; its save is then
  // refused, because PQhomenewcustomer2::I_init throws on a mode that is neither "add" nor "edit".
  const std::string title = mode == "add" ? "注册帐号" : mode == "edit" ? "修改注册信息" : "";
  out.write("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
            "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\r\n");
  if (!title.empty()) out.write("<title>" + title + "</title>\r\n");
  out.write("</head>\r\n<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\r\n"
            "<script language=\"javascript\" src=\"type.js\"></script>\r\n"
            "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\r\n");
  out.write("<script id=\"clientEventHandlersJS\" language=\"javascript\">\r\n<!--\r\n");
  out.write(runtime::kFieldCheckHelpers);
  out.write(runtime::newPasswordCheckScript(ctx));
  // kFixedChecks opens IsNotOkNewRecord and leaves its body open, so kFieldChecksScript must
  // follow it directly to carry on and close the function. Anything written between them would
  // become part of that body.
  out.write(kFixedChecks);
  out.write(runtime::kFieldChecksScript);
  out.write("//-->\r\n</script>\r\n");
  // The multipart encoding lets picture files travel with the fields, and the save reads both
  // through UpLoadClass. The script finds the form as document.formnewrow, so its name is fixed
  // too.
  out.write("<body leftmargin=5 topmargin=0 >\r\n<form action=\"HomeNewCustomerDO.asp\" method=\"post\" "
            "enctype=\"multipart/form-data\" id=\"formnewrow\" name=\"formnewrow\" "
            "onsubmit=\"return IsNotOkNewRecord()\">\r\n<div align=\"left\"><center>\r\n"
            "<table style=\"border-collapse: collapse\" bordercolor=\"#003466\" cellspacing=\"0\" cellpadding=\"1\" "
            "width=\"98%\" align=\"center\" bgcolor=\"#5e9ec2\" border=\"1\">\r\n"
            "<tr bgcolor=\"#336699\" height=\"23\"><td colspan=\"2\"><font color=\"#ffffff\">&nbsp;"
            "<img src=\"images/arrow1.gif\">&nbsp;" + title + "</font></td></tr>\r\n");
  // Stops a profile without a row before blank inputs are shown as if they were the customer's
  // data. The page's head and the table's start have already been written to the response by then.
  if (mode == "edit" && !row)
    throw db::DbError(db::kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted.");
  writeFixedRows(ctx, mode, row);
  const runtime::FieldRows rows{
      .edit = mode == "edit",
      .evenColour = "#E0E0E0",
      .boldLabel = true,
      .definitionInputs = false,
      .spacedDefaults = true,
      .missing = runtime::MissingColumn::Skip,
      .pictureAddress = "Usr_showpic.asp?CurrentUsrID=ZQ_Customer&TableType=C&UsrID=" + url::param(customer)};
  // The count goes out in the hidden myzdsm. The save's own loops number the fields from the
  // definitions they load, not from this count.
  const int count = runtime::writeFieldRows(ctx, rows, definitions, columns, row);
  out.write("<tr bgcolor=\"#f2f8ff\" height=\"30\"><td colspan=\"2\">加&nbsp;<font color=red>*</font>&nbsp;为必填项"
            "</td></tr>\r\n</table>\r\n");
  // addoreditinfo returns the mode to both readers: kFixedChecks uses it to decide whether an
  // empty password pair may pass, and the save to choose between a new row and the customer's own.
  // It came from the request, hence the escaping.
  out.write("<p align=\"right\"><input type=\"hidden\" name=\"addoreditinfo\" id=\"addoreditinfo\" value=\"" +
            html::attr(modeValue.toText()) + "\"><input type=\"hidden\" name=\"myzdsm\" id=\"myzdsm\" value=\"" +
            std::to_string(count) + "\"><input type=\"submit\" name=\"submit1\" id=\"submit1\" value=\"提交\" "
            "class=\"buttons02\"></p>\r\n</center></div>\r\n</form>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::helpdesk::portal
