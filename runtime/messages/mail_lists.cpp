// The shared parts of the internal-mail lists.
#include "runtime/messages/mail_lists.h"

#include "runtime/text/crlf.h"
#include "runtime/text/html.h"
#include "runtime/output/list_footer.h"
#include "runtime/output/list_scripts.h"

namespace lumora::runtime::messages::maillist {
namespace {

// The client functions of a list; the box rides along with the keys
// through the confirm and wait pages to the multi-delete.
constexpr std::string_view kListScript = R"~(<script language="javascript">
function clickdelete() {
  isselected();
  var form = document.getElementById("searchform");
  if (form.dellist.value == "") { alert("没有选择删除项"); return; }
  window.location.href = "DelMulmessage.asp?dellist=" + form.dellist.value + "&box=" + MailBox;
}
)~";

// Closes the script element that kListScript opens; the row tick functions are written between the
// two.
constexpr std::string_view kListScriptAfter = R"~(</script>
)~";

// The kinds the search bar can offer: the subject alone, or the subject and the sender.
// writeMailBar picks one by its senderKind.
constexpr search::KindOption kSubjectOnly[] = {{kSubjectKind, "邮件主题"}};
constexpr search::KindOption kSubjectAndSender[] = {{kSubjectKind, "邮件主题"}, {"EmailFrom", "发件人"}};

}  // namespace

// The word that stands for a box in the page script and in the delete address. boxOf reads the
// same words back, so a new box needs a case in both.
std::string_view boxName(Box box) {
  switch (box) {
    case Box::Drafts: return "drafts";
    case Box::Sent: return "sent";
    // Leaves the switch for the return below, which also catches a value outside the enum.
    case Box::Inbox: break;
  }
  return "inbox";
}

// Matches the exact lower-case words. Everything else, an empty text or "Sent" included, counts as
// the inbox.
Box boxOf(const Value& requestValue) {
  const std::string text = requestValue.toText();
  if (text == "drafts") return Box::Drafts;
  if (text == "sent") return Box::Sent;
  return Box::Inbox;
}

// Writes everything from the html tag to the hidden dellist field and leaves the form open, so
// writeListEnd has to follow. The action and the extra head are written as they stand: the caller
// must pass text that is already fit for markup.
void writeListStart(PageContext& ctx, Box box, std::string_view action, std::string_view extraHead) {
  auto& out = ctx.response;
  out.write("<html>\r\n<head>\r\n<title></title>\r\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
            "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\r\n"
            "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\r\n"
            "<script language=\"javascript\" src=\"type.js\"></script>\r\n"
            "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\r\n");
  out.write(extraHead);
  // clickdelete reads MailBox to tell the delete page which box it came from. boxName gives one of
  // three fixed words, so the text needs no escaping inside the quotes.
  out.write("<script language=\"javascript\">var MailBox = \"" + std::string(boxName(box)) +
            "\";</script>\r\n");
  // The script parts are raw literals with the line ends of the source, so crlf brings them in
  // line with the rest of the page.
  out.write(crlf(std::string(kListScript) + std::string(kRowTickFunctions) + std::string(kListScriptAfter)));
  out.write("</head>\r\n<body alink=\"#003399\" bgcolor=\"#ffffff\" text=\"#000000\" leftmargin=\"0\""
            " topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">\r\n"
            "<form id=\"searchform\" name=\"searchform\" method=\"post\" action=\"" +
            std::string(action) + "\">\r\n<input type=\"hidden\" id=\"dellist\" name=\"dellist\" value=\"\">\r\n");
}

void writeListEnd(PageContext& ctx) { ctx.response.write("</form>\r\n</body>\r\n</html>\r\n"); }

// The letters A, B and C always count, the digits only with Digits::Yes: "4" then gives the normal
// image, but no image with the other setting. Any other degree gives an empty text, so the cell
// shows nothing.
std::string priorityImage(const Value& impDegree, Digits digits) {
  const std::string p = impDegree.toText();
  const bool d = digits == Digits::Yes;
  if (p == "A" || (d && p == "1")) return "<img src=\"images/important.GIF\" alt=\"非常紧急\">";
  if (p == "B" || (d && p == "2")) return "<img src=\"images/limportant.GIF\" alt=\"紧急\">";
  if (p == "C" || (d && (p == "3" || p == "4" || p == "5")))
    return "<img src=\"images/normal.GIF\" alt=\"一般\">";
  return "";
}

std::string subjectHtml(const Value& subject) {
  const std::string text = subject.toText();
  // A known notice prefix is written unescaped, as the constant itself, and only the rest of the
  // subject is escaped. The first prefix that matches wins, so where one begins with another,
  // their order decides.
  for (std::string_view prefix : kNoticePrefixes)
    if (std::string_view(text).starts_with(prefix))
      return std::string(prefix) + html::text(std::string_view(text).substr(prefix.size()));
  return html::text(text);
}

// True for a first visit without an action and for a search; with any other action writeListPage
// shows the bar alone and runs no search.
bool wantsList(const PageContext& ctx) {
  const Value& action = ctx.request["action"];
  return action.isEmpty() || action.toText() == "search";
}

void writeMailBar(PageContext& ctx, const std::optional<BoxResult>& shown, bool senderKind,
                  std::string_view leadButtons) {
  // The two lists are arrays of different lengths, and a conditional expression would turn them
  // into plain pointers and lose the length, hence the if and else.
  search::BarOptions options;
  if (senderKind)
    options.kinds = kSubjectAndSender;
  else
    options.kinds = kSubjectOnly;
  options.radios = search::RadioOrder::ResultFirst;
  options.inText = " 在";
  options.pagingLead = leadButtons;
  // Without a result the bar gets the empty state, otherwise the paging and the search terms of
  // the result, so that it can show them again.
  search::writeBar(ctx,
                   shown ? search::BarState::of(shown->result.paging, shown->terms)
                         : search::BarState::none(),
                   options);
}

void writeListPage(PageContext& ctx, const ListPage& page, const std::function<BoxResult()>& search,
                   const std::function<void(const db::Recordset&)>& writeRows) {
  ctx.session.set("CurrentURL", Value(std::string(page.currentUrl)));
  writeListStart(ctx, page.box, page.action, page.extraHead);
  ctx.response.setExpires(page.expires);
  // search is not called on this path, so the page costs no query, but it still needs its end
  // written.
  if (!wantsList(ctx)) {
    writeMailBar(ctx, std::nullopt, page.senderKind, page.leadButtons);
    writeListEnd(ctx);
    return;
  }
  // Runs outside the guard below, so a failing search is not reported under the name showcontent.
  const BoxResult shown = search();
  guard(ctx, "showcontent", [&] {
    // The table head must open the div and the table that are closed after the filler rows.
    ctx.response.write(crlf(page.tableHead));
    writeRows(shown.result.rows);
    // Takes the number of rows from the recordset, so writeRows has to write exactly one table row
    // for each record.
    writeFillerRows(ctx, shown.result.rows.recordCount(), shown.result.paging.rowsPerPage, page.cells);
    ctx.response.write("</table>\r\n</div>\r\n");
  });
  writeMailBar(ctx, shown, page.senderKind, page.leadButtons);
  writeListEnd(ctx);
}

// Builds one blank row and lets fillerRowsToPage work out the repeats from the two counts.
void writeFillerRows(PageContext& ctx, long long written, long long rowsPerPage, int cells) {
  std::string row = "<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\""
                    " onmouseout=\"this.bgColor='#ffffff'\"><td bgcolor=\"#E1E1E1\">&nbsp;&nbsp;</td>";
  // Starts at 1 because the grey first cell is already in the row: 7 cells are the grey one and
  // six more. The number has to match the columns of the table head.
  for (int i = 1; i < cells; ++i) row += "<td>&nbsp;&nbsp;</td>";
  row += "</tr>\r\n";
  ctx.response.write(fillerRowsToPage(written, rowsPerPage, row));
}

}  // namespace lumora::runtime::messages::maillist
