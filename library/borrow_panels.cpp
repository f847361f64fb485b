// The collapsible panels of a borrow record.
#include "library/borrow_panels.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "library/key_list.h"
#include "library/material.h"
#include "runtime/access/accounts.h"
#include "runtime/frame/helpers.h"
#include "runtime/frame/lookups.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::library {
namespace {

// The person cards: their panel, title, body id and the record's account column.
struct Card {
  Panel panel;
  // `id` ends up both as the body table's element id and inside the links' script, while `column`
  // is read from the record by name, so it has to be spelled as a column of Book_BorrowInfor.
  std::string_view title, id, column;
};
// The ids here must differ from one another and from those the other panels pass to panelTop
// ("inforFoundation", "ApplyInfo", "replyInfo", "lendInfo", "returnInfo"): the links find a body
// by id, and a shared id would fold the wrong panel.
constexpr Card kCards[] = {{Panel::Applicant, "申请人信息", "applyUser", "SUser"},
                           {Panel::Replier, "回复人信息", "replyUser", "HUser"},
                           {Panel::Lender, "借阅经手人信息", "lendUser", "JUser"},
                           {Panel::Returner, "归还经手人信息", "returnUser", "GUser"}};

// Null is the answer for the material and step panels, and callers use it to tell a person card
// from the rest. The pointer leads into the constant table, so it stays valid and nobody frees it.
const Card* cardOf(Panel p) {
  for (const Card& c : kCards)
    if (c.panel == p) return &c;
  return nullptr;
}

// `display` is the value the click gives the body's inline style: "none" folds it, and "" drops
// the inline setting, which also undoes the "display:none;" that a panel written as Hidden starts
// with.
std::string link(const PanelOptions& o, std::string_view id, std::string_view display, std::string_view text) {
  // For the applicant's card the fold link runs
  // document.getElementById('applyUser').style.display='none'. The id goes between single quotes
  // as it is, so it must be a plain name without quotes.
  const std::string statement = "document.getElementById('" + std::string(id) + "').style.display='" +
                                std::string(display) + "'";
  return (o.links == PanelLinks::ToTop ? "<a href=\"#\" onclick=\"" : "<a style=\"cursor:pointer\" onclick=\"") +
         html::attr(statement) + "\">" + std::string(text) + "</a>";
}

// The header row and the opening of the body table.
std::string panelTop(const PanelOptions& o, std::string_view title, std::string_view id) {
  const std::string i(id);
  // Opens markup that it leaves open: after the finished header row come a row, a cell and the
  // body table. Callers append the body's rows and then kPanelEnd; without that end, the next
  // panel would nest inside this one.
  return "<tr bgcolor=\"Gainsboro\" height=\"22\"><td><table border=\"0\" width=\"100%\" cellspacing=\"0\" "
         "cellpadding=\"0\"><tr bgcolor=\"Gainsboro\" height=\"22\"><td><font color=\"red\">" +
         std::string(title) + "</font> </td><td align=\"right\" colspan=\"2\">" + link(o, id, "none", "最小化") +
         "&nbsp;" + link(o, id, "", "显示") + "</td></tr></table></td></tr>\n"
         "<tr><td><table border=\"1\" width=\"100%\" height=\"100%\" bordercolorlight=\"#808080\" "
         "bordercolordark=\"#FFFFFF\" cellspacing=\"0\" cellpadding=\"0\" name=\"" + i + "\" id=\"" + i + "\"" +
         (o.bodies == PanelBodies::Hidden ? " style=\"display:none;\"" : "") + ">\n";
}

// Closes exactly what panelTop left open, in reverse order: the body table, its cell and its row
// in the container.
constexpr std::string_view kPanelEnd = "</table></td></tr>\n";

// One labelled cell; `value` is ready markup.
std::string cell(std::string_view label, const std::string& value, int span = 1) {
  // Neither the label nor `value` is encoded here, so stored data must already have passed through
  // text(), note() or another encoder. A span of 1 writes no colspan at all.
  return std::string("<td height=\"20\" nowrap align=\"left\"") +
         (span > 1 ? " colspan=\"" + std::to_string(span) + "\"" : "") + "><font color=\"#ff6000\">" +
         std::string(label) + "</font>" + value + "</td>";
}

std::string row(const std::string& cells) { return "<tr height=\"20\">" + cells + "</tr>\n"; }

std::string text(const Value& v) { return html::text(v); }

// A note under its label, in its display form.
std::string note(runtime::PageContext& ctx, const Value& v) { return "<br>" + runtime::displaytext(ctx, v).toText(); }

std::string conditionName(const Value& v) {
  // Any text other than the three codes, as in a record not yet returned, gives an empty cell.
  const std::string s = v.toText();
  return s == "1" ? "完好" : s == "2" ? "损坏" : s == "3" ? "丢失" : "";
}

std::string materialPanel(runtime::PageContext& ctx, const PanelOptions& o, const Value& bookId) {
  std::optional<db::Row> m;
  // A `bookId` that does not read as a whole number skips the query and leaves `m` empty, the same
  // outcome as a key without a row.
  if (const auto key = whole::read(bookId.toText(), whole::kSigned32)) {
    // The left join keeps a material whose TypeID matches no dictionary entry; just its type cell
    // is then blank.
    const db::Recordset rs = ctx.db().query(
        "SELECT l.BookCode, l.BookName, l.Author, l.PubName, l.VerCode, l.VerNumber, l.Status, l.Content, l.Number,"
        " l.LendNumber, d.TypeName FROM Book_List l LEFT JOIN Book_Dictionary d ON d.BOID = l.TypeID"
        " WHERE l.BOID = ?",
        {*key});
    if (!rs.eof()) m = rs.row();
  }
  // A material that names no row shows the form's defaults: one available copy.
  const auto v = [&](std::string_view c) { return m ? (*m)[c] : Value(); };
  // The defaults depend on the row being absent, not on blank columns: a material that is found
  // keeps its own Number and Status even when they are Null.
  const Value total = m ? v("Number") : Value(1), status = m ? v("Status") : Value("1");
  // The body is three columns wide, and shorter rows stretch their last cell to fill it: the row
  // of the remaining count is 1 + 2, and the summary alone spans 3.
  return panelTop(o, "资料信息", "inforFoundation") +
         row(cell("资料编号：", text(v("BookCode"))) + cell("类别：", text(v("TypeName"))) +
             cell("资料名称：", text(v("BookName")))) +
         row(cell("作者：", text(v("Author"))) + cell("出版社名称：", text(v("PubName"))) +
             cell("出版号：", text(v("VerCode")))) +
         row(cell("版次：", text(v("VerNumber"))) + cell("总共数量：", text(total)) +
             cell("借出数量：", text(v("LendNumber")))) +
         row(cell("剩余数量：", remainingCopies(total, v("LendNumber"))) +
             cell("在库状态：", std::string(statusName(status)), 2)) +
         row(cell("内容简介：", note(ctx, v("Content")), 3)) + std::string(kPanelEnd);
}

// The people of the record the cards show, with their departments, by account key.
std::map<std::string, db::Row> people(runtime::PageContext& ctx, const PanelOptions& o, const db::Row* record) {
  std::vector<std::string> accounts;
  // Only the cards that were asked for add an account, and blank columns are passed over, so a
  // record still waiting for its reply adds no replier.
  for (const Panel p : o.panels)
    if (const Card* c = cardOf(p); c && record && !(*record)[c->column].isBlank())
      accounts.push_back((*record)[c->column].toText());
  // One person may hold several roles. If SUser and HUser name the same account, it is bound once
  // and both cards later find the same row.
  accounts = runtime::distinctAccounts(accounts);
  std::map<std::string, db::Row> found;
  // Without accounts there is nothing to look up, so the statement is not run with an empty list.
  if (accounts.empty()) return found;
  // One parameter for each account left after the duplicates went; accountInSql is given the same
  // count, so the two must stay in step.
  std::vector<Value> params(accounts.begin(), accounts.end());
  // Rows are stored under accountKey of the UserName, and writeBorrowPanels must search with the
  // same function, or a differently written account would miss its row. The left join keeps people
  // whose department is gone.
  for (const auto& r : ctx.db().query(
           "SELECT u.UserName, u.TureName, u.IDCard, u.Sex, u.Telphone, u.Mobile, u.BP, u.Email, u.Duty, u.Address,"
           " u.SpeTech, u.ZIP, u.UserRemark, d.DepartName FROM ZQ_UserInfor u"
           " LEFT JOIN ZQ_Department d ON d.DepartMentID = u.DepartMentID WHERE " +
               runtime::accountInSql("u.UserName", accounts.size()),
           params))
    found.emplace(runtime::accountKey(r["UserName"].toText()), r);
  return found;
}

// With `person` null the card is still written, with its labels and blank values, so the page
// keeps its layout when the record is new or the account no longer exists.
std::string personCard(runtime::PageContext& ctx, const PanelOptions& o, const Card& c, const db::Row* person) {
  const auto v = [&](std::string_view column) { return person ? (*person)[column] : Value(); };
  // showduty is handed an empty string in place of a blank duty, so a Null column does not reach
  // it.
  const Value duty = v("Duty").isBlank() ? Value("") : v("Duty");
  const std::string email = text(v("Email"));
  return panelTop(o, c.title, c.id) +
         row(cell("用户账号：", text(v("UserName"))) + cell("用户姓名：", text(v("TureName"))) +
             cell("部门：", text(v("DepartName")))) +
         row(cell("身份证：", text(v("IDCard"))) + cell("性别：", text(v("Sex"))) + cell("电话：", text(v("Telphone")))) +
         row(cell("手机：", text(v("Mobile"))) + cell("传呼：", text(v("BP"))) +
             cell("电子信箱：", "<a href=\"" + html::attr("mailto:" + v("Email").toText()) + "\">" + email + "</a>")) +
         row(cell("职务：", text(runtime::showduty(ctx, duty))) + cell("地址：", text(v("Address"))) +
             cell("专长：", text(v("SpeTech")))) +
         row(cell("邮编：", text(v("ZIP"))) + cell("备注：", "<br>" + text(v("UserRemark")), 2)) + std::string(kPanelEnd);
}

// Takes the four step panels; writeBorrowPanels sends the material and the cards elsewhere first.
// A null record gives the same panels with blank values, as a form for a new application needs.
std::string stepPanel(runtime::PageContext& ctx, const PanelOptions& o, Panel p, const db::Row* record) {
  const auto v = [&](std::string_view column) { return record ? (*record)[column] : Value(); };
  switch (p) {
    // Each step has its own body width, and the note's span follows it: two columns here and for
    // the lending, one for the reply, three for the return. Adding a cell to a row means changing
    // the span too.
    case Panel::Application:
      return panelTop(o, "申请信息", "ApplyInfo") +
             row(cell("申请数量：", text(v("SNumber"))) + cell("申请日期：", text(v("SDate")))) +
             row(cell("申请说明：", note(ctx, v("SContent")), 2)) + std::string(kPanelEnd);
    case Panel::Reply:
      return panelTop(o, "回复信息", "replyInfo") + row(cell("回复日期：", text(v("HDate")))) +
             row(cell("回复说明：", note(ctx, v("HContent")))) + std::string(kPanelEnd);
    case Panel::Lending:
      return panelTop(o, "借阅信息", "lendInfo") +
             row(cell("借阅日期：", text(v("JDate"))) + cell("借阅数量：", text(v("JNumber")))) +
             row(cell("借阅说明：", note(ctx, v("JContent")), 2)) + std::string(kPanelEnd);
    case Panel::Return:
      return panelTop(o, "归还信息", "returnInfo") +
             row(cell("归还日期：", text(v("GDate"))) + cell("归还数量：", text(v("GNumber"))) +
                 cell("归还状态：", conditionName(v("IsStatus")))) +
             row(cell("归还说明：", note(ctx, v("GContent")), 3)) + std::string(kPanelEnd);
    default:
      // Writes nothing for a panel kind that has no case here.
      return "";
  }
}

}  // namespace

std::optional<db::Row> borrowRecord(db::Connection& db, long long key) {
  const db::Recordset rs = db.query("SELECT * FROM Book_BorrowInfor WHERE BOID = ?", {key});
  if (rs.eof()) return std::nullopt;
  return rs.row();
}

void writeBorrowPanels(runtime::PageContext& ctx, const PanelOptions& options, const db::Row* record,
                       const Value& bookId) {
  runtime::guard(ctx, "disinfor", [&] {
    auto& out = ctx.response;
    out.write("<table border=\"1\" width=\"98%\" bordercolorlight=\"#808080\" bordercolordark=\"#FFFFFF\" "
              "cellspacing=\"0\" cellpadding=\"0\">\n");
    // A page that shows no person card is spared the query for people.
    const bool cards = std::any_of(options.panels.begin(), options.panels.end(),
                                   [](Panel p) { return cardOf(p) != nullptr; });
    // Loaded once ahead of the loop, so four cards cost one statement. The map must outlive the
    // loop, because personCard receives pointers to its rows.
    const std::map<std::string, db::Row> found = cards ? people(ctx, options, record) : std::map<std::string, db::Row>{};
    for (const Panel p : options.panels) {
      if (p == Panel::Material) {
        out.write(materialPanel(ctx, options, bookId));
      } else if (const Card* c = cardOf(p)) {
        // Two cases end in a blank card: no record at all, and an account that people() did not
        // find or skipped as blank. The null check on `record` has to come before its column is
        // read.
        const auto it = record ? found.find(runtime::accountKey((*record)[c->column].toText())) : found.end();
        out.write(personCard(ctx, options, *c, it == found.end() ? nullptr : &it->second));
      } else {
        out.write(stepPanel(ctx, options, p, record));
      }
    }
    out.write("</table>\n");
  });
}

}  // namespace lumora::library
