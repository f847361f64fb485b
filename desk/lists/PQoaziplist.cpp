// The postcode and area-code directory, a page at a time, searched by
// province, city, postcode or area code, as a new search or within the
// result; a province chosen on the map holds for every search of the page.
#include "desk/lists/pages.h"

#include "runtime/text/html.h"
#include "runtime/output/search_bar.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_footer.h"

namespace lumora::desk::lists {
namespace {

namespace search = runtime::search;

// Draws the directory inside a single search form, which kHead opens and I_init closes, so the
// search fields, the paging and the hidden ZipCity are posted together. A first visit without a
// search gets just the bar and runs no query. Otherwise the request's terms, the fixed province
// and the start position go into one query, whose result feeds both the table and the bar. kFields
// names the columns that may be searched, and its keys must match the kinds offered in kKinds.
constexpr search::Field kFields[] = {{"Province", "Province", search::Match::Contains},
                                     {"City", "City", search::Match::Contains},
                                     {"Zip", "Zip", search::Match::Contains},
                                     {"ZoneNumber", "ZoneNumber", search::Match::Contains}};
constexpr search::KindOption kKinds[] = {
    {"Province", "省（市）"}, {"City", "市（县）"}, {"Zip", "邮编"}, {"ZoneNumber", "区号"}};

constexpr std::string_view kHead =
    "<html><head><title></title>\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\">\n"
    "<script language=\"javascript\" src=\"type.js\"></script>\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"table.css\">\n"
    "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n</head>\n"
    "<body bgcolor=\"#ffffff\" link=\"#003399\" text=\"#000000\" leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">\n"
    "<form name=\"searchform\" id=\"searchform\" method=\"post\" action=\"OA_ZipList.asp?action=search\">\n";

// Offered only when a province came with the request, that is, when the user arrived from the map
// or is still searching within its province.
constexpr std::string_view kBackToMap =
    "<input type=\"button\" name=\"button1\" value=\"返回地图\" class=\"buttons02\" "
    "onclick=\"window.location.href='OA_ZipGraph.asp'\">\n";

void showcontent(runtime::PageContext& ctx, const search::Result& r, const std::string& province) {
  runtime::guard(ctx, "showcontent", [&] {
    std::string o =
        "<table align=\"center\" border=\"1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" "
        "style=\"font-family: 宋体; font-size: 9pt; color: #000099\" bordercolor=\"#054B92\" class=\"ISSUETBL\">\n"
        "<tr bgcolor=\"#336699\"><td colspan=\"4\"><font color=\"#FFFFFF\"> <img src=\"images/arrow1.gif\"> ";
    if (!province.empty()) o += "【" + html::text(province) + "】";
    o += "邮政编号列表</font></td></tr>\n<tr bgcolor=\"#E0E0E0\"><td align=\"center\" nowrap>省（市）</td>"
         "<td align=\"center\" nowrap>市（县）</td><td align=\"center\" nowrap>邮编</td><td align=\"center\" nowrap>区号</td></tr>\n";
    long long written = 0;
    for (const auto& row : r.rows) {
      o += "<tr>";
      // This order must match the heading cells above and the four cells of the filler row below.
      for (const char* c : {"Province", "City", "Zip", "ZoneNumber"})
        o += "<td align=\"center\" nowrap>" + html::text(row[c]) + "</td>";
      o += "</tr>\n";
      ++written;
    }
    // A short last page is filled up with empty rows: 12 rows found at 20 a page leave 8 to add,
    // so the table keeps its height.
    o += runtime::fillerRowsToPage(written, r.paging.rowsPerPage,
                                   "<tr><td align=\"center\" nowrap>&nbsp;&nbsp;</td><td align=\"center\" nowrap>&nbsp;&nbsp;</td>"
           "<td align=\"center\" nowrap>&nbsp;&nbsp;</td><td align=\"center\" nowrap>&nbsp;&nbsp;</td></tr>\n");
    o += "</table>\n";
    ctx.response.write(o);
  });
}

}  // namespace

void PQoaziplist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx, "PQmyconfig2I_init");
  ctx.response.write(kHead);
  const std::string province = ctx.request["ZipCity"].toText();
  // The province travels in a hidden field because the form's address does not carry it. Without
  // this line the next search would run over all provinces.
  ctx.response.write("<input type=\"hidden\" name=\"ZipCity\" value=\"" + html::attr(province) + "\">\n");
  search::BarOptions bar{kKinds};
  if (!province.empty()) bar.pagingLead = kBackToMap;
  if (!search::wantsResult(ctx.request)) {
    search::writeBar(ctx, search::BarState::none(), bar);
  } else {
    const search::Criteria terms = search::requestCriteria(ctx.request, kFields);
    search::ListQuery q;
    q.columns = "Province, City, Zip, ZoneNumber";
    q.from = "ZQ_Zip";
    // The map's province must match exactly, while a typed one matches by part. It is kept apart
    // from the typed terms, so a new search replaces those and leaves the province in force. The
    // value is bound to the placeholder, so params needs one entry for each "?" in where.
    if (!province.empty()) {
      q.where = "Province = ?";
      q.params = {province};
    }
    // Each page is a query of its own, so a fixed order is needed to keep rows from repeating or
    // dropping out between pages.
    q.orderBy = "ZQID";
    const search::Result r = search::run(ctx.db(), q, search::conditionOf(terms, kFields, "ZQID <> 0"),
                                         ctx.request["start"], search::rowsPerPage(ctx));
    showcontent(ctx, r, province);
    search::writeBar(ctx, search::BarState::of(r.paging, terms), bar);
  }
  ctx.response.write("</form>\n</body></html>\n");
}

}  // namespace lumora::desk::lists
