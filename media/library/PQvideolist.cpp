// The media entries for holders of CHKSYS08, a page at a time in their
// order, searched by title or address, with the edit and delete links of
// each and the add button. Addresses become links only when they are web
// or site addresses.
#include "media/library/pages.h"

#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"
#include "runtime/text/link_address.h"
#include "runtime/output/list_footer.h"

namespace lumora::media::library {
namespace {

namespace search = runtime::search;

// Turns the request into a search condition, runs one paged query over the entries and their
// category names, and writes the result as a table with the search bar below it. Without a search
// request only the bar appears. The output goes out in pieces whose order matters: kHead opens the
// form, the table and the bar fall inside it, and the last write closes it. The search names here
// tie the request's terms to columns of the query, so their alias must match the one I_init gives
// ZQ_Video.
constexpr search::Field kFields[] = {{"VideoName", "v.VideoName"}, {"FromURL", "v.FromURL"}};
// The request is read against kFields, not against this list, so a kind offered here needs an
// entry of the same name there.
constexpr search::KindOption kKinds[] = {{"VideoName", "多媒体文件标题"}, {"FromURL", "媒体文件网址"}};

// Leaves the form open on purpose: the controls of the search bar must lie inside it to be posted.
constexpr std::string_view kHead =
    "<html><head><title></title>\n"
    "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\" title=\"style\">\n"
    "<script language=\"javascript\" src=\"type.js\"></script>\n"
    "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n"
    "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
    "</head>\n"
    "<body leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\" bgcolor=\"#ffffff\" text=\"#000000\" "
    "link=\"#003399\" alink=\"#003399\" vlink=\"#003399\">\n"
    "<form name=\"searchform\" id=\"searchform\" method=\"post\" action=\"VideoList.asp?action=search\">\n";

// A plain button, not a submit, so it leaves the surrounding search form unsent and just opens the
// entry form in add mode.
constexpr std::string_view kAddButton =
    "&nbsp;<input type=\"button\" value=\"添加\" class=\"buttons02\" id=\"BtnClear\" name=\"BtnClear\" "
    "onclick=\"window.location.href='VideoInfor.asp?AddOrEdit=add'\">";

// The seven headings, the colspan of 7, the cells showcontent writes for each row and the 7 passed
// for the filler rows must stay equal when a column is added or removed.
constexpr std::string_view kTop =
    "<table align=\"center\" width=\"100%\" bgcolor=\"#ffffff\" border=\"1\" bordercolordark=\"#ffffff\" "
    "bordercolorlight=\"#C0C0C0\" cellspacing=\"0\">\n"
    "<tr height=\"23\" bgcolor=\"#336699\"><td colspan=\"7\"><font color=\"#ffffff\">&nbsp;<img "
    "src=\"images/arrow1.gif\">&nbsp;在线播放多媒体文件管理</font></td></tr>\n"
    "<tr height=\"21\" bgcolor=\"#E1E1E1\">"
    "<td nowrap align=\"left\"><b><font color=\"#ff6000\">&nbsp;类别</font></b></td>"
    "<td nowrap align=\"left\"><b><font color=\"#ff6000\">&nbsp;格式</font></b></td>"
    "<td nowrap align=\"left\"><b><font color=\"#ff6000\">&nbsp;多媒体文件标题</font></b></td>"
    "<td nowrap align=\"left\"><b><font color=\"#ff6000\">&nbsp;访问网址</font></b></td>"
    "<td nowrap align=\"center\"><b><font color=\"#ff6000\">排列顺序</font></b></td>"
    "<td nowrap align=\"center\"><b><font color=\"#ff6000\">修改</font></b></td>"
    "<td nowrap align=\"center\"><b><font color=\"#ff6000\">删除</font></b></td></tr>\n";

// Only opens the row; showcontent closes it after the delete cell.
constexpr std::string_view kRow =
    "<tr height=\"23\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\" "
    "onmouseout=\"this.style.backgroundColor='#ffffff'\">";

// Collects the table in a string and writes it after the loop, so an error in one row leaves no
// half table in the response.
void showcontent(runtime::PageContext& ctx, const search::Result& r) {
  runtime::guard(ctx, "showcontent", [&] {
    std::string o(kTop);
    long long written = 0;
    for (const auto& row : r.rows) {
      const std::string key = row["ZQID"].toText();
      const std::string address = row["FromURL"].toText();
      o += kRow;
      o += "<td nowrap align=\"left\">&nbsp;" + html::text(row["TypeName"]) + "</td>";
      // Only "m" gets win.gif and any other text gets rm.gif, the same split the entry form makes
      // for its radio buttons.
      o += std::string("<td nowrap align=\"left\">&nbsp;<img src=\"images/") +
           (row["BoFangType"].toText() == "m" ? "win.gif" : "rm.gif") + "\"></td>";
      o += "<td nowrap align=\"left\">&nbsp;" + html::text(row["VideoName"]) + "</td>";
      // An address that fails the test is still shown, as plain text. The separate test for empty
      // keeps a blank address from becoming a link with nothing to click.
      o += "<td align=\"left\">&nbsp;" +
           (runtime::isLinkAddress(address) && !address.empty()
                ? "<a href=\"" + html::attr(address) + "\">" + html::text(address) + "</a>"
                : html::text(address)) +
           "</td>";
      o += "<td nowrap align=\"center\">" + html::text(row["OrderNumber"]) + "</td>";
      o += "<td align=\"center\"><a href=\"VideoInfor.asp?AddOrEdit=edit&amp;ZQID=" + html::attr(key) +
           "\"><img src=\"images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\"></a></td>";
      // Two encodings in a fixed order: url::param first, so that an & in a title such as "A&B"
      // does not start a new parameter, then html::attr over the finished address, which escapes
      // the & between the parameters for the markup.
      o += "<td align=\"center\"><a href=\"" +
           html::attr("DelVideo.asp?ZQID=" + url::param(key) + "&OrFileName=" + url::param(row["VideoName"])) +
           "\"><img src=\"images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a></td></tr>\n";
      ++written;
    }
    // Counts the rows of this page, not of the whole search, since the page length is what it is
    // measured against.
    o += runtime::fillerRowsToPage(written, r.paging.rowsPerPage, kRow, 7);
    ctx.response.write(o + "</table>\n");
  });
}

}  // namespace

void PQvideolist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  // Tested before kHead is written, so a user without the right receives none of the list's
  // markup.
  if (!runtime::haspower(ctx, std::string(kMediaRight))) runtime::endPage();
  ctx.response.write(kHead);
  search::BarOptions bar;
  bar.kinds = kKinds;
  bar.pagingExtra = kAddButton;
  bar.indicator = search::Indicator::PartsOnLines;
  if (!search::wantsResult(ctx.request)) {
    search::writeBar(ctx, search::BarState::none(), bar);
  } else {
    const search::Criteria terms = search::requestCriteria(ctx.request, kFields);
    const search::Condition cond = search::conditionOf(terms, kFields, "v.ZQID <> 0");
    search::ListQuery q;
    q.columns = "v.ZQID, v.VideoName, v.FromURL, v.BoFangType, v.OrderNumber, d.TypeName";
    q.from = "ZQ_Video v";
    // A left join keeps an entry whose category is missing from the dictionary. An inner join
    // would drop it from the list, and with it the edit and delete links.
    q.joins = "LEFT JOIN OA_Dictionary d ON d.OAID = v.MediaType";
    q.key = "v.ZQID";
    // ZQID settles ties: of two entries with order number 5, ZQID 8 comes before ZQID 11. Without
    // it, equal numbers could change places between two page requests, showing an entry twice or
    // not at all.
    q.orderBy = "v.OrderNumber, v.ZQID";
    const search::Result r = search::run(ctx.db(), q, cond, ctx.request["start"], search::rowsPerPage(ctx));
    showcontent(ctx, r);
    // Needs the paging that the query returned, so it can only follow the run. The terms are
    // passed back along with it.
    search::writeBar(ctx, search::BarState::of(r.paging, terms), bar);
  }
  ctx.response.write("</form>\n</body></html>\n");
}

}  // namespace lumora::media::library
