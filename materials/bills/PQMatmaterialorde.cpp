// The bill display: one stock-in, stock-out or transfer bill as a
// printable pop-up, read-only for the lists and reports; posted to with
// `action` "save" it checks or stores a bill through the bill rules.
#include "materials/bills/pages.h"

#include "materials/bills/bill_scripts.h"
#include "materials/bills/bill_store.h"
#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/calendar/bill_dates.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::materials::bills {
namespace {

// Prints one stored bill as a page, or passes a posted one on. I_init first asks for a right, then
// sends a post to save; otherwise it loads the bill into Shown and calls writeTop, writeLines and
// writeSignOff in that order. The order matters, because the first opens the form and the last
// closes it. The mode, taken from source, decides which fields are open and which buttons appear,
// while Target decides the columns.
enum class Mode { Display, Check, Entry, Finished, None };

// Words are compared exactly, case included. A missing or unknown word gives None, which loads and
// prints the bill but offers no button.
Mode modeOf(std::string_view source) {
  if (source == "display") return Mode::Display;
  if (source == "lookthrough") return Mode::Check;
  if (source == "WZCRK") return Mode::Entry;
  if (source == "CRKFinish") return Mode::Finished;
  return Mode::None;
}

// One of the eight rights is enough, whichever mode or kind of bill is asked for. I_init asks
// before it looks at the action, so a post passes this test as well.
bool opensBills(runtime::PageContext& ctx) {
  for (const char* code : {"CHKFIN01", "CHKFIN02", "CHKFIN03", "CHKFIN05", "CHKFIN06", "CHKFIN07", "CHKFIN08", "CHKFIN09"})
    if (runtime::haspower(ctx, code)) return true;
  return false;
}

// Chooses by the caption of the pressed button, which must equal the captions written in
// writeSignOff. With another caption it simply returns, and I_init closes the page without a bill.
void save(runtime::PageContext& ctx) {
  const std::string button = ctx.request.form()["submit"].toText();
  if (button == "[ 审核 ]") ctx.response.redirect(checkFromPost(ctx));
  if (button == "[ 提交 ]") ctx.response.redirect(createFromPost(ctx));
}

// Writes text inputs only, which is why the hidden fields of the rows are put together by hand.
// Only value is escaped, so name, class and extra must be fixed text or a row number. A closed
// field is readonly and is therefore still posted with the form.
std::string input(std::string_view name, const std::string& value, std::string_view cls, bool editable,
                  std::string_view extra = {}) {
  return "<input type=\"text\"" + std::string(editable ? "" : " readonly") + " class=\"" + std::string(cls) +
         "\" id=\"" + std::string(name) + "\" name=\"" + std::string(name) + "\" value=\"" + html::attr(value) +
         "\"" + (extra.empty() ? "" : " " + std::string(extra)) + ">";
}

// keeper is the user name stored with the room, keeperName the TureName found for it in the user
// table.
struct Room {
  std::string name, keeper, keeperName;
};

// A bill's room with its keeper, in one query.
std::optional<Room> roomOf(runtime::PageContext& ctx, const Value& id) {
  // A bill without a room costs no query, and the caller prints the label with nothing behind it.
  if (id.isBlank()) return std::nullopt;
  // The left join keeps a room whose keeper has no row in ZQ_UserInfor; an inner join would make
  // the room itself vanish from the page.
  const db::Recordset rs = ctx.db().query(
      "SELECT r.StoreRoom, r.HandleMan, u.TureName FROM CS_MaterialRoom r"
      " LEFT JOIN ZQ_UserInfor u ON u.UserName = r.HandleMan WHERE r.CSID = ?",
      {id});
  if (rs.eof()) return std::nullopt;
  return Room{rs["StoreRoom"].toText(), rs["HandleMan"].toText(), rs["TureName"].toText()};
}

// kind and target always agree, because I_init derives kind from target and stops when that fails.
// The writers use kind for titles and letters and target for the choice of columns.
struct Shown {
  Mode mode;
  BillKind kind;
  std::string target;
  LoadedBill bill;
};

// Needs date with at least three entries in the order month, day, year; I_init makes sure of it
// before the call.
void writeTop(runtime::PageContext& ctx, const Shown& s, const std::vector<std::string>& date) {
  auto& out = ctx.response;
  out.write("<body alink=\"#003399\" bgcolor=\"#ffffff\" text=\"#000000\" leftmargin=\"10\" topmargin=\"0\""
            " marginheight=\"0\" marginwidth=\"0\">\n<form name=\"form1\" id=\"form1\" method=\"post\""
            " action=\"MaterialInOrOutS3.asp?action=save\" onsubmit=\"return IsNotOktype()\">\n");
  // The form address carries only action=save, so these fields bring the kind, the number and the
  // mode back with the post.
  for (const char* name : {"Target", "OrderCode", "source"})
    out.write("<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + html::attr(ctx.request[name]) + "\">");
  out.write("<br>\n<table width=\"100%\" align=\"center\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
            "<td align=\"center\" height=\"30\"><span class=\"header\"><b><u><font color=\"blue\" size=\"3\">&nbsp;&nbsp;" +
            std::string(s.kind.title) + "&nbsp;&nbsp;</font></u></b></span>&nbsp;&nbsp;&nbsp;&nbsp;<font color=\"red\">NO."
            "</font><font color=\"green\">" + html::text(billNumber(s.kind, ctx.request["OrderCode"].toText())) +
            "</font></td></tr></table>\n");
  // The date is open in Entry and None and closed in the three other modes. DispatchBill below is
  // open in Entry alone.
  const bool fixed = s.mode == Mode::Display || s.mode == Mode::Check || s.mode == Mode::Finished;
  out.write("<table width=\"83%\" height=\"18\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr><td colspan=\"3\" nowrap>"
            "&nbsp;&nbsp;&nbsp;&nbsp;<div align=\"left\">填单日期：<font size=\"2\">" +
            input("year", date[2], fixed ? "txnone" : "tx", !fixed, "maxlength=\"4\" size=\"4\"") + " 年 " +
            input("month", date[0], fixed ? "tx1none" : "tx1", !fixed, "maxlength=\"2\" size=\"2\"") + " 月" +
            input("day", date[1], fixed ? "tx1none" : "tx1", !fixed, "maxlength=\"2\" size=\"2\"") + " 日 </font>"
            "<font size=\"2\">" + input("DispatchBill", "", s.mode == Mode::Entry ? "txman" : "txmannone", s.mode == Mode::Entry) +
            "</font></div></td></tr></table>\n");
  // Chooses between the plain labels and those that say "present" room and keeper. A stock-out is
  // plain in every mode and a stock-in only in Display, so a stock-in being checked reads 现库房 and
  // a transfer always does.
  const bool plain = s.kind.letter == kStockOut.letter || (s.mode == Mode::Display && s.kind.letter == kStockIn.letter);
  out.write(std::string("<table width=\"90%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr><td nowrap>") +
            (plain ? "库房:" : "现库房:"));
  const std::optional<Room> room = roomOf(ctx, s.bill.storeRoom);
  if (room) out.write(html::text(room->name));
  out.write(std::string(" &nbsp&nbsp ") + (plain ? "  保管:" : "  现保管:"));
  // The keeper appears as name[user name]. When the room is not found both labels stay and nothing
  // follows them.
  if (room) out.write(html::text(room->keeperName) + "[" + html::text(room->keeper) + "]");
  out.write("&nbsp &nbsp &nbsp &nbsp &nbsp &nbsp &nbsp ");
  if (s.mode == Mode::Display && s.kind.letter == kTransfer.letter) {
    // A displayed transfer shows both rooms: storeRoom was printed above as the present one, and
    // destRoom goes under 原库房, the former one. Go by the labels and not by the field names when
    // changing either. The former keeper is given by user name only.
    const std::optional<Room> dest = roomOf(ctx, s.bill.destRoom);
    out.write("原库房:" + (dest ? html::text(dest->name) : std::string()) + " &nbsp&nbsp 原保管:" +
              (dest ? html::text(dest->keeper) : std::string()));
  }
  out.write(std::string("</td><td>&nbsp;&nbsp;&nbsp;&nbsp;</td>") + (s.target != "in" ? "<td>&nbsp;</td>" : "") +
            "</tr></table>\n");
  out.write("<table width=\"90%\" border=\"1\" bordercolor=\"#000000\" cellspacing=\"0\" cellpadding=\"3\" class=\"ISSUETBL\">\n<tr>");
  for (const char* h : {"品名", "规格", "型号", "计量单位", "价格单位"}) out.write("<td nowrap>" + std::string(h) + "</td>");
  // The cost column exists for stock-out and transfer. writeLines repeats the same test for its
  // cells and for the width of the total row, so the three must change together.
  if (s.target != "in") out.write("<td nowrap>成本价</td>");
  for (const char* h : {"数量", "单价", "金额"}) out.write("<td nowrap>" + std::string(h) + "</td>");
  out.write(std::string("<td nowrap>") + (s.target == "out" ? "用途/原因" : "备注") + "</td></tr>\n");
}

// Prints kBillLines rows whatever the bill holds, with blank ones after the last line; a line
// beyond that count is not printed. The visible inputs of a row are read-only in each mode.
void writeLines(runtime::PageContext& ctx, const Shown& s) {
  auto& out = ctx.response;
  for (int n = 1; n <= kBillLines; ++n) {
    const LoadedLine* l = n <= static_cast<int>(s.bill.lines.size()) ? &s.bill.lines[n - 1] : nullptr;
    const std::string k = std::to_string(n);
    // Both helpers return an empty text for a blank row, so the cells below can be written without
    // testing l. Amounts pass through plainText, the other values through toText.
    auto v = [&](const Value LoadedLine::*m) { return l ? (l->*m).toText() : std::string(); };
    auto plain = [&](const Value LoadedLine::*m) { return l ? plainText(l->*m) : std::string(); };
    out.write("<tr>");
    // Only Entry has the buttons to pick or clear a material. They pass the row number on, and the
    // field names carry the same number: row 2 opens SearchMaterial.asp?i=2 and has CS_Number2.
    if (s.mode == Mode::Entry)
      out.write("<td nowrap><input type=\"button\" class=\"bt\" name=\"btnNew" + k + "\" value=\"加\" onclick=\"openWin('SearchMaterial.asp?i=" +
                k + "')\"><input type=\"button\" class=\"bt\" name=\"btndelete" + k + "\" value=\"删\" onclick=\"deleteRecord('" + k +
                "')\"></td>");
    out.write("<td nowrap><input type=\"hidden\" id=\"CS_Number" + k + "\" name=\"CS_Number" + k + "\" value=\"" +
              html::attr(v(&LoadedLine::materialCode)) + "\">" +
              (l ? "<input type=\"hidden\" id=\"CSID" + k + "\" name=\"CSID" + k + "\" value=\"" + html::attr(v(&LoadedLine::csid)) + "\">"
                 : std::string()) +
              input("materialName" + k, v(&LoadedLine::name), "txnone1", false) + "</td>");
    out.write("<td>" + input("standard" + k, v(&LoadedLine::standard), "txnone2", false) + "</td><td>" +
              input("size" + k, v(&LoadedLine::model), "txnone2", false) + "</td><td>" +
              input("JLUnit" + k, v(&LoadedLine::unit), "txnone2", false) + "</td><td>" +
              input("JGUnit" + k, v(&LoadedLine::moneyUnit), "txnone2", false) + "</td>");
    if (s.target != "in") out.write("<td>" + input("CostPrice" + k, plain(&LoadedLine::costPrice), "txnone2", false) + "</td>");
    out.write("<td>" + input("Number" + k, plain(&LoadedLine::number), "txnone2", false) + "</td><td>" +
              input("Price" + k, plain(&LoadedLine::price), "txnone2", false) + "</td>");
    // The amount is read straight from the line and not through the helpers, so a blank row needs
    // its own branch to keep a null l from being followed.
    out.write(l ? "<td width=\"50\">" + input("TotalMoney" + k, amountText(l->totalMoney), "txje", false, "size=\"10\"") + "</td>"
                : "<td>" + input("TotalMoney" + k, "", "txje", false) + "</td>");
    out.write("<td><font size=\"2\">" + input("OutReason" + k, v(&LoadedLine::outReason), "txnone1", false, "maxlength=\"25\"") +
              "</font></td></tr>\n");
  }
  const bool entry = s.mode == Mode::Entry;
  // The widths add up to the cells of a row: a displayed stock-in has 9, as 1 for the label and 8
  // for the total, and the cost column makes it 1 and 9. In Entry the label spans 2 because of the
  // button cell.
  out.write(std::string(entry ? "<tr><td nowrap colspan=\"2\" align=\"center\">合计金额</td>" : "<tr><td nowrap>合计金额</td>") +
            "<td nowrap align=\"right\" colspan=\"" + (s.target != "in" ? "9" : "8") + "\">" +
            input("OrderTotalMoney", entry ? "0" : s.bill.total.amount(), "txtotalnone", false) + "</td></tr>\n</table>\n");
}

void writeSignOff(runtime::PageContext& ctx, const Shown& s) {
  auto& out = ctx.response;
  // Each of these modes opens its own fields: Entry the handler and the keeper, Check the
  // accountant. The field of the signed-in user starts with the user name, the closed ones show
  // the stored names.
  const bool entry = s.mode == Mode::Entry, check = s.mode == Mode::Check;
  const std::string me = ctx.session.get("UserName").toText();
  // The check date is the current day in each mode and is not read from the bill; its three inputs
  // are closed.
  const Date today = ctx.now();
  out.write("<table border=\"0\" cellpadding=\"2\" cellspacing=\"0\" width=\"90%\"><tr><td nowrap><font size=\"2\">经手人:" +
            input("HandleMan", s.bill.handleMan.toText(), entry ? "txman" : "txmannone", entry, "maxlength=\"10\"") +
            "</font></td><td nowrap><font size=\"2\">保管员:" +
            input("MaterialMan", entry ? me : s.bill.materialMan.toText(), entry ? "txman" : "txmannone", entry, "maxlength=\"10\"") +
            "</font></td><td nowrap><font size=\"2\">&nbsp;&nbsp;会计:" +
            input("financeman", check ? me : s.bill.financeMan.toText(), check ? "txman" : "txmannone", check, "maxlength=\"10\"") +
            "</font></td><td nowrap><font size=\"2\">审核日期:" +
            input("yearhs", std::to_string(today.year), "txnone", false, "maxlength=\"4\" size=\"4\"") + "年" +
            input("monthhs", std::to_string(today.month), "tx1none", false, "maxlength=\"2\" size=\"2\"") + "月" +
            input("dayhs", std::to_string(today.day), "tx1none", false, "maxlength=\"2\" size=\"2\"") + "日</font></td></tr></table>\n");
  std::string buttons;
  // Only Entry and Check get a submit button, and its caption is what save compares. The other
  // modes get a plain button, links or nothing.
  switch (s.mode) {
    case Mode::Entry:
      buttons = "<input type=\"submit\" value=\"[ 提交 ]\" id=\"submit\" name=\"submit\" class=\"btl\">";
      break;
    case Mode::Finished:
      // Leads to a new stock-in form whatever the kind of the finished bill. The ampersand is
      // written as an entity because the address stands inside an attribute.
      buttons = "<input type=\"button\" value=\"[ 填加 ]\" id=\"btn\" name=\"btn\" class=\"btl\""
                " onclick=\"window.location.href='MaterialInOrOutS3.asp?Target=in&amp;TitleBar=物资入库'\">";
      break;
    case Mode::Check:
      buttons = "<input type=\"submit\" value=\"[ 审核 ]\" id=\"submit\" name=\"submit\" class=\"btl\">";
      break;
    case Mode::Display:
      buttons = "<a id=\"C\" name=\"C\" style=\"cursor:pointer\" onclick=\"vbscript:window.print()\">【<font color=\"blue\">"
                "打印</font>】</a> <a id=\"C1\" name=\"C1\" style=\"cursor:pointer\" onclick=\"vbscript: window.close()\">【"
                "<font color=\"blue\">关闭</font>】</a>";
      break;
    case Mode::None:
      break;
  }
  // Closes the form that writeTop opened, after the buttons, so the submit buttons belong to it.
  out.write("<table border=\"0\" cellpadding=\"2\" cellspacing=\"0\" width=\"90%\"><tr><td height=\"40\" align=\"right\""
            " valign=\"bottom\">" + buttons + "</td></tr></table>\n</form>\n");
}

}  // namespace

void PQMatmaterialorde::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // Tested before the first output, so a refused request ends without the head of the page.
  if (!opensBills(ctx)) runtime::endPage();
  auto& out = ctx.response;
  out.setExpires(-1);
  const std::string target = ctx.request["Target"].toText();
  const std::optional<BillKind> kind = kindOfWord(target);
  // An unknown Target still gets a head, with an empty title, because a post does not need the
  // kind here.
  out.write(billHead(BillPage::Display) + "<title>" + std::string(kind ? kind->title : "") + "</title>\n");
  // Handled before the number and the kind are tested: those two belong to the display, and a post
  // for a new bill has no number yet.
  if (ctx.request["action"].toText() == "save") {
    save(ctx);
    out.write("</body>\n</html>\n");
    return;
  }
  const Value orderCode = ctx.request["OrderCode"];
  // Comes before the kind test, so a request without a number goes to the list of unchecked bills
  // even when its Target is unknown. The title is not ASCII and has to be encoded for the address.
  if (orderCode.toText().empty()) out.redirect("FinanceMaterialNotCheck.asp?titlebar=" + url::param("未审核单据"));
  // Has to stand before the next line, which reads *kind; reading an empty optional is undefined.
  if (!kind) throw VbError(vberr::kInvalidCall, "Invalid procedure call or argument");
  Shown s{modeOf(ctx.request["source"].toText()), *kind, target, loadBill(ctx, *kind, orderCode)};
  // A number that loads no lines is shown with today's date and blank rows, not as an error.
  std::vector<std::string> date =
      vb::split(s.bill.lines.empty() ? runtime::billDateText(ctx.now()) : s.bill.csDate.toText(), "/");
  // writeTop reads entries 0 to 2 without a test. A date text of fewer than three parts stops the
  // page here, where the bill form fills the missing parts with blanks.
  if (date.size() < 3) throw VbError(vberr::kSubscript, "Subscript out of range");
  writeTop(ctx, s, date);
  writeLines(ctx, s);
  writeSignOff(ctx, s);
  out.write("</body>\n</html>\n");
}

}  // namespace lumora::materials::bills
