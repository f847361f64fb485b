// The stock bill form: a new stock-in or stock-out bill, its correction
// and its finance check, a saved bill and the plain view, one page whose
// mode comes from `source`; its saves go through the bill rules.
#include "materials/bills/pages.h"

#include "materials/bills/bill_modes.h"
#include "materials/bills/bill_scripts.h"
#include "materials/bills/bill_store.h"
#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/calendar/bill_dates.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::materials::bills {
namespace {

// Serves the stock bill form in two passes. A request with action save goes to save, which picks
// its work by the caption of the pressed button and does not return. Other requests must pass the
// right of their mode, then fill a FormState that writeForm prints from top to bottom through the
// part writers. In that state the mode and its rules come from source, the stock-in or stock-out
// side from Target, and the lines from loadBill when a bill number is given.
bool anyRight(runtime::PageContext& ctx, std::initializer_list<const char*> codes) {
  for (const char* code : codes)
    if (runtime::haspower(ctx, code)) return true;
  return false;
}

// The right of a mode's form, and of the save its button asks for.
bool mayUse(runtime::PageContext& ctx, BillMode mode, bool in) {
  // I_init asks this before it writes the form. Entry splits by side: Target "in" needs CHKFIN01,
  // any other word CHKFIN02. For the modes not named here one of the four rights is enough.
  switch (mode) {
    case BillMode::Entry: return runtime::haspower(ctx, in ? "CHKFIN01" : "CHKFIN02");
    case BillMode::Correction: return runtime::haspower(ctx, "CHKFIN03");
    case BillMode::Check: return runtime::haspower(ctx, "CHKFIN05");
    default: return anyRight(ctx, {"CHKFIN01", "CHKFIN02", "CHKFIN03", "CHKFIN05"});
  }
}

// Must not return, because I_init carries on with the form right after the call. The redirects are
// expected to leave the function, and endPage closes the path that is left.
[[noreturn]] void save(runtime::PageContext& ctx, const std::string& target) {
  // The caption is the key that selects the action, so the text must match to the character, the
  // spaces inside the brackets included. A button renamed in the mode rules has to be renamed here
  // too.
  const std::string button = ctx.request.form()["submit"].toText();
  auto& out = ctx.response;
  if (button == "[ 审核 ]") out.redirect(checkFromPost(ctx));
  if (button == "[ 更新 ]") {
    // The right is tested before the posted bill is read, so a refused user gets an ended page and
    // no change.
    if (!runtime::haspower(ctx, "CHKFIN03")) runtime::endPage();
    const PostedBill bill = readPostedBill(ctx, PostedPart::Contents);
    const std::string orderCode = ctx.request["OrderCode"].toText();
    const BillKind kind = storedKindOf(target);
    // A result above zero counts as a correction made and leads to the corrected bill; zero or
    // less leads to the nothing-done address.
    out.redirect(correctBill(ctx, kind, orderCode, bill) > 0 ? correctedAddress(kind, orderCode)
                                                            : nothingDoneAddress());
  }
  if (button == "[ 提交 ]") out.redirect(createFromPost(ctx));
  // Reached when the caption is none of the three: the page gets its title and no form.
  out.write(billHead(BillPage::Form) + "<title>" + std::string(storedKindOf(target).title) + "</title>\n</head>\n");
  out.write("</body>\n</html>\n");
  runtime::endPage();
}

std::string attr(const Value& v) { return html::attr(v); }

// Builds one input whose id and name are the same, so that scripts and the posted form use one
// word for it. Only value is escaped; type, name, class and extra go out as they are and must be
// fixed text or a row number.
std::string field(std::string_view type, std::string_view name, const std::string& value, std::string_view cls,
                  bool editable, std::string_view extra = {}) {
  // A closed field is readonly, not disabled, because browsers still post readonly inputs and
  // leave disabled ones out. Hidden fields are passed as editable simply to keep the attribute
  // away.
  return "<input type=\"" + std::string(type) + "\"" + (editable ? "" : " readonly") + " class=\"" +
         std::string(cls) + "\" id=\"" + std::string(name) + "\" name=\"" + std::string(name) + "\" value=\"" +
         html::attr(value) + "\"" + (extra.empty() ? "" : " " + std::string(extra)) + ">";
}

// What the part writers share. An empty orderCode marks a new bill, and bill then stays empty. The
// fields are filled by position in I_init, so a new one must be added in both places in the same
// order.
struct FormState {
  BillMode mode;
  const BillModeRules& rules;
  bool in;
  std::string orderCode;
  LoadedBill bill;
  std::vector<std::string> date;  // month, day, year
};

void writeRoomAndDate(runtime::PageContext& ctx, const FormState& s) {
  auto& out = ctx.response;
  out.write("<table width=\"90%\"><tr><td nowrap>库房:");
  // The room is posted as StoreRoom only from the list; in the other modes it is plain text and
  // the form carries no room. A bill without a room prints nothing there and runs no query.
  if (s.rules.roomSelect) {
    out.write("<select name=\"StoreRoom\" id=\"StoreRoom\">");
    // Room numbers are compared as text. For a bill with a blank room no option is marked, so the
    // browser shows the first room by CSID.
    for (const db::Row& room : ctx.db().query("SELECT CSID, StoreRoom FROM CS_MaterialRoom ORDER BY CSID"))
      out.write("<option value=\"" + attr(room["CSID"]) + "\"" +
                (!s.bill.storeRoom.isBlank() && room["CSID"].toText() == s.bill.storeRoom.toText() ? " selected" : "") +
                ">" + html::text(room["StoreRoom"]) + "</option>");
    out.write("</select>");
  } else if (!s.bill.storeRoom.isBlank()) {
    out.write(html::text(ctx.db().scalar("SELECT StoreRoom FROM CS_MaterialRoom WHERE CSID = ?",
                                         {s.bill.storeRoom})));
  }
  const bool e = s.rules.dateEditable;
  // The page shows year, month, day while date holds month, day, year, hence the indexes 2, 0, 1.
  out.write("</td><td nowrap>填单日期：" + field("text", "year", s.date[2], e ? "tx" : "txnone", e, "maxlength=\"4\" size=\"4\"") +
            "年" + field("text", "month", s.date[0], e ? "tx1" : "tx1none", e, "maxlength=\"2\" size=\"2\"") + "月" +
            field("text", "day", s.date[1], e ? "tx1" : "tx1none", e, "maxlength=\"2\" size=\"2\"") +
            "日</td></tr></table>\n");
}

void writeHeader(runtime::PageContext& ctx, const FormState& s) {
  auto& out = ctx.response;
  out.write("<TABLE border=1 WIDTH=90% cellspacing=\"0\" cellpadding=\"3\" bordercolor=\"#000000\" class=\"ISSUETBL\">\n<TR>");
  // The empty heading stands over the 加 and 删 buttons of the rows. Those depend on
  // rules.lineButtons, a separate condition, so a change to one needs a look at the other or the
  // headings shift by a column.
  if (s.mode == BillMode::Correction || s.orderCode.empty()) out.write("<TD >&nbsp;</TD>");
  for (const char* h : {"品名", "规格", "型号", "计量单位", "价格单位", "数量"}) out.write("<TD nowrap>" + std::string(h) + "</TD>");
  if (!s.in)
    for (const char* h : {"成本单价", "成本金额", "出库单价", "出库金额"}) out.write("<TD nowrap>" + std::string(h) + "</TD>");
  else
    for (const char* h : {"单价", "金额"}) out.write("<TD nowrap>" + std::string(h) + "</TD>");
  out.write(std::string("<TD nowrap>") + (ctx.request["Target"].toText() == "out" ? "用途/原因" : "备注") + "</TD></TR>\n");
}

// Writes row n; a null l gives a blank row. The row number is the suffix of each field name and
// the argument of the row's scripts: row 3 has Number3 and Price3 and calls MyTotalMoney('3').
void writeLine(runtime::PageContext& ctx, const FormState& s, int n, const LoadedLine* l) {
  auto& out = ctx.response;
  const std::string k = std::to_string(n);
  // Both helpers take a pointer to a member of LoadedLine and give an empty text for a blank row,
  // so the markup below needs no null test for each field. Amounts go through plainText, the
  // others through toText.
  auto v = [&](const Value LoadedLine::*member) { return l ? (l->*member).toText() : std::string(); };
  auto amount = [&](const Value LoadedLine::*member) { return l ? plainText(l->*member) : std::string(); };
  out.write("<TR>");
  if (s.rules.lineButtons) {
    const std::string cls = l ? "buttons02" : "buttonsShort";
    out.write("<TD nowrap><INPUT type=\"button\" value=\"加\" name=btnNew" + k + " class=" + cls +
              " onclick=\"javascript:openWin('SearchMaterial.asp?i=" + k + "')\"><INPUT type=\"button\" value=\"删\" "
              "name=btndelete" + k + " class=" + cls + " onclick=\"vbscript:deleteRecord('" + k + "')\"></TD>");
  }
  // CS_Number is written for blank rows too, with an empty value, while CSID exists only in rows
  // that came from a loaded line.
  out.write("<TD nowrap>" + field("hidden", "CS_Number" + k, v(&LoadedLine::materialCode), "", true) +
            (l ? field("hidden", "CSID" + k, v(&LoadedLine::csid), "", true) : std::string()) +
            field("text", "materialName" + k, v(&LoadedLine::name), "txnone1", false) + "</TD>");
  out.write("<TD>" + field("text", "standard" + k, v(&LoadedLine::standard), "txnone2", false) + "</TD><TD>" +
            field("text", "size" + k, v(&LoadedLine::model), "txnone2", false) + "</TD><TD>" +
            field("text", "JLUnit" + k, v(&LoadedLine::unit), "txnone2", false) + "</TD><TD>" +
            field("text", "JGUnit" + k, v(&LoadedLine::moneyUnit), "txnone2", false) + "</TD>");
  // Filled and blank rows have separate rules, so a mode can open the lines already there and keep
  // the empty ones closed, or the reverse.
  const bool editable = l ? s.rules.filledEditable : s.rules.blankEditable;
  const std::string change = "onchange=\"vbscript:MyTotalMoney('" + k + "')\"";
  const std::string cost = l && !s.in ? plainText(l->costPrice) : std::string();
  // The cost amount is worked out here and not taken from the line: a cost price of 2.5 and a
  // number of 4 give 10, in the form amount() writes. A value that cannot be read counts as zero.
  const std::string costMoney =
      l && !s.in ? (Decimal::readOrZero(l->costPrice) * Decimal::readOrZero(l->number)).amount() : std::string();
  out.write("<TD>" + field("text", "Number" + k, amount(&LoadedLine::number), editable ? "txsl" : "txnone2", editable, change));
  // Stock-in has no cost columns but still writes both fields, hidden and empty inside the number
  // cell, so a row has the same field names on either side.
  if (s.in)
    out.write(field("hidden", "CostPrice" + k, "", "txnone2", true) + field("hidden", "CostMoney" + k, "", "txnone2", true) +
              "</TD>");
  else
    out.write("</TD><TD>" + field("text", "CostPrice" + k, cost, "txnone2", false) + "</TD><TD>" +
              field("text", "CostMoney" + k, costMoney, "txnone2", false) + "</TD>");
  out.write("<TD>" + field("text", "Price" + k, amount(&LoadedLine::price), editable ? "txsl" : "txnone2", editable, change) +
            "</TD><TD>" + field("text", "TotalMoney" + k, amount(&LoadedLine::totalMoney), "txje", false) + "</TD>");
  // The reason follows its own rule, apart from the amounts, and the rule is the same for filled
  // and blank rows.
  const bool reason = s.rules.reasonEditable;
  const std::string reasonAttrs = std::string("type=\"text\" maxlength=25") + (reason ? "" : " readonly") +
                                  " class=\"" + (reason ? "txname" : "txnone1") + "\" id=\"OutReason" + k +
                                  "\" name=\"OutReason" + k + "\"";
  out.write("<TD><input " + reasonAttrs + (l ? " value=\"" + html::attr(l->outReason) + "\"" : std::string()) +
            "></TD></TR>\n");
}

void writePeople(runtime::PageContext& ctx, const FormState& s) {
  auto& out = ctx.response;
  const std::string me = ctx.session.get("TureName").toText() + "[" + ctx.session.get("UserName").toText() + "]";
  const bool p = s.rules.peopleEditable;
  // With presetKeeper the signed-in user, written as TureName[UserName], takes the place of the
  // stored keeper.
  const std::string keeper = s.rules.presetKeeper ? me : s.bill.materialMan.toText();
  const bool a = s.rules.accountantEditable;
  // An open accountant field starts with the signed-in user and not with the stored financeMan; a
  // closed one shows what the bill holds.
  const std::string accountant = a ? me : s.bill.financeMan.toText();
  // The check date is the form's own date or three blanks, in the same month, day, year order as
  // s.date.
  const std::vector<std::string> check = s.rules.checkDate ? s.date : std::vector<std::string>{"", "", ""};
  out.write("<table width=\"90%\"><tr><td noWrap>经手人:" +
            field("text", "HandleMan", s.bill.handleMan.toText(), p ? "txman" : "txmannone", p, "maxlength=\"10\"") +
            "</td><td noWrap>保管员:" + field("text", "MaterialMan", keeper, p ? "txman" : "txmannone", p, "maxlength=\"10\"") +
            "</td><td noWrap>会计:" + field("text", "financeman", accountant, a ? "txman" : "txmannone", a, "maxlength=\"10\"") +
            "</td><td noWrap>审核日期:" + field("text", "yearhs", check[2], "txnone", false, "maxlength=\"4\" size=\"4\"") + "年" +
            field("text", "monthhs", check[0], "tx1none", false, "maxlength=\"2\" size=\"2\"") + "月" +
            field("text", "dayhs", check[1], "tx1none", false, "maxlength=\"2\" size=\"2\"") + "日</td></tr></table>\n");
}

void writeForm(runtime::PageContext& ctx, FormState& s) {
  auto& out = ctx.response;
  const std::string target = ctx.request["Target"].toText();
  const BillKind kind = storedKindOf(target);
  out.write("<body >\n<form action=\"MaterialInOrOutS3.asp?action=save\" method=\"post\" id=\"form1\" name=\"form1\""
            " onsubmit=\"return IsNotOktype()\">\n");
  // The form address carries only action=save, so the post would lose the kind, the number and the
  // mode without these fields.
  for (const char* name : {"Target", "OrderCode", "source"})
    out.write("<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + attr(ctx.request[name]) + "\">");
  out.write("<br>\n<table width=\"100%\" align=\"center\"><tr><td align=\"center\"><font color=\"blue\" size=\"3\"><b><u>" +
            std::string(kind.title) + "</u></b></font>&nbsp;&nbsp;<font color=\"red\">NO.</font><font color=\"green\">" +
            (s.orderCode.empty() ? std::string("不确定") : html::text(billNumber(kind, s.orderCode))) +
            "</font></td></tr></table><br>\n");
  writeRoomAndDate(ctx, s);
  writeHeader(ctx, s);
  // The row count is fixed. A bill of 2 lines fills rows 1 and 2 from lines[0] and lines[1], and
  // the later rows get null; a line past kBillLines has no row. The pointers lead into
  // s.bill.lines, which must not change meanwhile.
  for (int n = 1; n <= kBillLines; ++n)
    writeLine(ctx, s, n, n <= static_cast<int>(s.bill.lines.size()) ? &s.bill.lines[n - 1] : nullptr);
  // Entry and correction rows begin with a button cell, so the label spans two columns. A
  // stock-out row then has 12 cells, matched by 2 for the label and 10 for the total.
  const bool span = s.mode == BillMode::Entry || s.mode == BillMode::Correction;
  out.write(std::string(span ? "<TR><TD nowrap colspan=2 align=center>" : "<TR><TD nowrap colspan>") +
            "合计金额：</TD><TD nowrap align=right colspan=" + (s.in ? "9" : "10") + ">" +
            field("text", "OrderTotalMoney", s.rules.zeroTotal ? "0" : s.bill.total.amount(), "txtotalnone", false) +
            "</TD></TR>\n</TABLE>\n");
  writePeople(ctx, s);
  out.write("<table width=\"90%\"><tr><td align=\"right\" height=\"40\" valign=\"bottom\">" +
            std::string(s.rules.buttons) + "</td></tr></table>\n</form>\n</body>\n</html>\n");
}

}  // namespace

void PQMatmaterialinor3::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  ctx.response.setExpires(-1);
  const std::string target = ctx.request["Target"].toText();
  // Comes before the form's right and mode are worked out, since a post needs neither.
  if (ctx.request["action"].toText() == "save") save(ctx, target);
  // Mode and rules must come from the same source word. The side is true only for exactly "in",
  // which agrees with storedKindOf: another word means stock-out.
  FormState s{billModeOf(ctx.request["source"].toText()), rulesOf(billModeOf(ctx.request["source"].toText())),
              target == "in", ctx.request["OrderCode"].toText(), {}, {}};
  if (!mayUse(ctx, s.mode, s.in)) runtime::endPage();
  ctx.response.write(billHead(BillPage::Form) + "<title>" + std::string(storedKindOf(target).title) +
                     "</title>\n</head>\n");
  // Today's date is the start value. The bill's date replaces it only when lines were loaded, so a
  // number without lines shows blank rows under today's date.
  std::string date = runtime::billDateText(ctx.now());
  if (!s.orderCode.empty()) {
    const std::optional<BillKind> kind = kindOfWord(target);
    // With a bill number the word must name stock-in or stock-out exactly; a transfer or an
    // unknown word is an error. Without a number an unknown word just opens a blank stock-out
    // form.
    if (!kind || kind->code == kTransfer.code) throw VbError(vberr::kInvalidCall, "Invalid procedure call or argument");
    s.bill = loadBill(ctx, *kind, Value(s.orderCode));
    if (!s.bill.lines.empty()) date = s.bill.csDate.toText();
  }
  s.date = vb::split(date, "/");
  // The writers read entries 0 to 2 without a test. A date text of fewer parts is filled up with
  // empty ones, so two parts leave the year blank.
  s.date.resize(3);
  writeForm(ctx, s);
}

}  // namespace lumora::materials::bills
