// The web links of the tools pane: the user's own links and every company
// link, as an inline list with an edit row and an add row. Company links
// are added, changed and deleted only with the right. An address is kept
// only when it can become a link (http:, https: or inside the site).
#include "desk/lists/pages.h"

#include "desk/inline_list.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/text/link_address.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::desk::lists {
namespace {

// Shows personal and company links in one list and takes the posts that change them. I_init hands
// runCompanyRowPosts the texts of refusal, the check of the fields and the two statements that
// store a row; it decides which of them to run, and the list is read only afterwards. The flag
// keeper, taken from the company right, runs through the whole page: it sets the number of
// columns, the choice of record type and which rows offer links. The add form and the edit form
// use the same field names, so one check and one set of fields serve both.
constexpr std::string_view kCompanyRight = "CHKSYS12";
constexpr std::string_view kNoChangeRight = "对不起，您没有修改公司超级链接的权限！";
constexpr std::string_view kNoDeleteRight = "对不起，您没有删除公司超级链接的权限！";
constexpr std::string_view kBadAddress = "对不起，网址只能是以 http:// 或 https:// 开头的地址或本站的地址！";
constexpr std::string_view kBadLink = "对不起，超级链接的类别、标题或目标窗口不正确！";

// These checks only stop empty titles and addresses in the browser. The form of the address and
// the values of the radio buttons are tested by refusalOf on the server, which also covers posts
// sent without the script.
constexpr std::string_view kChecksScript = R"JS(<script language="javascript">
function CheckAdd()
{
  if (document.frmAdd.LinkTitle.value.length == 0) {
    alert("链接标题名称不能为空！");
    document.frmAdd.LinkTitle.focus();
    return false;
  }
  if (document.frmAdd.LinkURL.value.length == 0) {
    alert("网址不能为空！");
    document.frmAdd.LinkURL.focus();
    return false;
  }
  return true;
}
function CheckEdit()
{
  if (document.modi.LinkTitle.value.length == 0) {
    alert("链接标题不能为空！");
    document.modi.LinkTitle.focus();
    return false;
  }
  if (document.modi.LinkURL.value.length == 0) {
    alert("网址不能为空！");
    document.modi.LinkURL.focus();
    return false;
  }
  return true;
}
</script>
)JS";

struct LinkRow {
  Value key, recordType, title, address, target;
};

// One query with OR lists a company link of the user's own just once, though it meets both
// conditions. Its condition must agree with the companyRowsListed flag that I_init passes, so that
// the posts accept the same rows as the list shows.
std::vector<LinkRow> listedRows(runtime::PageContext& ctx) {
  std::vector<LinkRow> rows;
  for (const auto& r : ctx.db().query("SELECT OAID, RecordType, LinkTitle, LinkURL, DestWindow FROM OA_WebLink"
                                      " WHERE Username = ? OR RecordType = ? ORDER BY OAID",
                                      {ctx.session.get("UserName"), "1"}))
    rows.push_back({r["OAID"], r["RecordType"], r["LinkTitle"], r["LinkURL"], r["DestWindow"]});
  return rows;
}

// The refusal of what a form sends, or "" when it may be stored.
std::string_view refusalOf(const Request& rq) {
  // Only "0" and "1" pass for both the record type and the target window: a RecordType of "2", or
  // one that is absent, gives kBadLink. The address is looked at last, so a post with several
  // errors reports the link error first.
  const std::string record = rq["RecordType"].toText(), target = rq["DestWindow"].toText();
  if (rq["LinkTitle"].toText().empty() || (record != "0" && record != "1") || (target != "0" && target != "1"))
    return kBadLink;
  const std::string address = rq["LinkURL"].toText();
  return address.empty() || !runtime::isLinkAddress(address) ? kBadAddress : std::string_view{};
}

std::string plainRow(const LinkRow& r, bool keeper) {
  // A record type other than "0" counts as company here. A user without the right who owns a
  // company row therefore still sees it, but with an empty cell in place of its links.
  const bool changeable = keeper || r.recordType.toText() == "0";
  std::string o(kInlineListRow);
  if (keeper) o += "<td align=\"center\" nowrap>" + std::string(r.recordType.toText() == "0" ? "个人" : "公司") + "</td>";
  o += "<td align=\"left\" nowrap>" + html::text(r.title) + "</td><td align=\"left\" nowrap>" + html::text(r.address) +
       "</td><td align=\"center\" nowrap>" + (r.target.toText() == "0" ? "本窗口" : "新窗口") +
       "</td><td align=\"center\" nowrap>" + (changeable ? rowLinks("OA_WebLinkEdit.asp", "OAID", r.key) : "") + "</td></tr>\n";
  return o;
}

std::string editRow(const LinkRow& r, bool keeper) {
  std::string o(kInlineListRow);
  const bool personal = r.recordType.toText() == "0";
  // A user without the right gets no choice of type but a hidden "0". The field has to be sent in
  // either case, since refusalOf turns down a post without it.
  if (keeper)
    o += "<td align=\"center\" nowrap>" + radio("RecordType", "1", !personal, "公司") +
         radio("RecordType", "0", personal, "个人") + "</td>";
  else
    o += "<input type=\"hidden\" name=\"RecordType\" id=\"RecordType\" value=\"0\">";
  // A stored target other than "0" selects the new window, so one of the two buttons is always
  // checked and the post carries a DestWindow.
  const bool same = r.target.toText() == "0";
  o += "<td align=\"left\" nowrap><input type=\"text\" name=\"LinkTitle\" id=\"LinkTitle\" class=\"middletext\" value=\"" +
       html::attr(r.title) + "\"></td><td align=\"left\" nowrap><input type=\"text\" name=\"LinkURL\" id=\"LinkURL\" "
       "class=\"middletext\" value=\"" + html::attr(r.address) + "\"></td><td align=\"center\" nowrap>" +
       radio("DestWindow", "0", same, "本窗口") + radio("DestWindow", "1", !same, "新窗口") +
       "</td><td align=\"center\" nowrap>" + editButtons("OA_WebLinkEdit.asp") + "</td></tr>\n";
  return o;
}

void showcontent(runtime::PageContext& ctx, const std::vector<LinkRow>& rows, bool keeper, const std::string& editKey) {
  runtime::guard(ctx, "showcontent", [&] {
    // The keeper's fifth column is the record type. This number sets the span of the title and
    // closing rows and the width of the filler rows, and must match the cells that head, plainRow,
    // editRow and the add row write.
    const int columns = keeper ? 5 : 4;
    std::string o = companyListTop("超级链接维护", columns) + "<tr height=\"25\">";
    const auto head = [&](std::string_view text, std::string_view align, bool blank) {
      o += "<td nowrap bgcolor=\"#336699\" align=\"" + std::string(align) + "\"><font color=\"#FFFFFF\">" +
           (blank ? "&nbsp;" : "") + std::string(text) + "</font></td>";
    };
    if (keeper) head("类别", "center", false);
    head("标题", "center", false);
    head("网址", "center", false);
    head("目标窗口", "left", true);
    head("操作", "center", true);
    o += "</tr>\n<form method=\"post\" action=\"OA_WebLinkEdit.asp\" id=\"modi\" name=\"modi\" onsubmit=\"return CheckEdit()\">"
         "<input type=\"hidden\" name=\"OAID\" id=\"OAID\" value=\"" + html::attr(editKey) + "\">\n";
    long long count = 0;
    for (const LinkRow& r : rows) {
      const bool changeable = keeper || r.recordType.toText() == "0";
      // The right is tested together with the key, so naming a company row's key in the request
      // does not open it as inputs for a user who may not change it; it is drawn as a plain row.
      o += changeable && r.key.toText() == editKey ? editRow(r, keeper) : plainRow(r, keeper);
      ++count;
    }
    o += fillerRowsToMultipleOfTen(count, columns, kInlineListRow);
    o += "</form>\n<form method=\"post\" action=\"OA_WebLinkEdit.asp\" id=\"frmAdd\" name=\"frmAdd\" onsubmit=\"return CheckAdd();\">"
         "<tr width=\"100%\" height=\"23\" bgcolor=\"#ffffff\">";
    if (keeper)
      o += "<td align=\"center\" nowrap>" + radio("RecordType", "0", true, "个人") + radio("RecordType", "1", false, "公司") + "</td>";
    else
      o += "<input type=\"hidden\" name=\"RecordType\" id=\"RecordType\" value=\"0\">";
    // The caption "加" is also the value by which runCompanyRowPosts knows an add, so it is more
    // than a label. companyListEnd then closes what companyListTop opened.
    o += "<td align=\"center\" nowrap><input type=\"text\" name=\"LinkTitle\" id=\"LinkTitle\" class=\"middletext\" size=\"20\" maxlength=\"50\"></td>"
         "<td align=\"center\" nowrap><input type=\"text\" name=\"LinkURL\" id=\"LinkURL\" class=\"middletext\" maxlength=\"100\"></td>"
         "<td align=\"center\" nowrap>" + radio("DestWindow", "0", true, "本窗口") + radio("DestWindow", "1", false, "新窗口") +
         "</td><td align=\"center\" nowrap><input type=\"submit\" name=\"submit\" id=\"submit\" value=\"加\" class=\"buttonsShort\"></td></tr>\n"
         "</form>\n" + companyListEnd(columns);
    ctx.response.write(o);
  });
}

}  // namespace

void PQoaweblinkedit::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Request& rq = ctx.request;
  const bool keeper = runtime::haspower(ctx, kCompanyRight);
  // The check ignores its add argument because both forms send the same names. The lambdas hold rq
  // and ctx by reference and are used only during this call.
  const std::string editKey = runCompanyRowPosts(
      ctx, {"OA_WebLink", keeper, true, "RecordType", kNoChangeRight, kNoDeleteRight,
            [&](bool) { return refusalOf(rq); },
            [&] {
              // The owner is taken from the session and not from the form, so a new link belongs
              // to the user who posts it.
              ctx.db().execute(
                  "INSERT INTO OA_WebLink (RecordType, LinkTitle, LinkURL, DestWindow, Username) VALUES (?, ?, ?, ?, ?)",
                  {rq["RecordType"], rq["LinkTitle"], rq["LinkURL"], rq["DestWindow"], ctx.session.get("UserName")});
            },
            // The row keeps its owner: a keeper who changes another user's
            // company link does not take it over.
            [&](long long key) {
              // Since Username stays, a company link that a keeper turns to "0" goes back to its
              // owner's personal list. If the owner is another user, it leaves the keeper's own
              // list.
              ctx.db().execute(
                  "UPDATE OA_WebLink SET RecordType = ?, LinkTitle = ?, LinkURL = ?, DestWindow = ? WHERE OAID = ?",
                  {rq["RecordType"], rq["LinkTitle"], rq["LinkURL"], rq["DestWindow"], key});
            },
            {.page = "messageboxreturn.asp"}});
  writeEditorHead(ctx, "超级链接维护", kChecksScript);
  // The rows are read here, after the posts, so an added or deleted link shows at once.
  showcontent(ctx, listedRows(ctx), keeper, editKey);
  ctx.response.write("</body>\n</html>\n");
}

}  // namespace lumora::desk::lists
