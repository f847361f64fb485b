// The map of China whose provinces lead to their postcodes and area codes.
#include "desk/lists/pages.h"

#include "runtime/output/china_map.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::desk::lists {
// Writes the whole map page as one string: a fixed head and table, one clickable area for each
// entry of chinaMapAreas, and the image that the areas lie on. A click opens the postcode list
// with the province in ZipCity, which that page uses as its fixed filter. Nothing is read from the
// request.
void PQoazipgraph::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  std::string o =
      "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
      "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n<title></title>\n"
      "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n"
      "<script language=\"javascript\" src=\"type.js\"></script>\n"
      "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n</head>\n"
      "<body marginwidth=\"0\" topmargin=\"0\" leftmargin=\"0\">\n<div align=\"center\">\n"
      "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr><td bgcolor=\"#F5F5F5\">\n"
      "<table width=\"100%\" border=\"1\" bordercolorlight=\"#808080\" bordercolordark=\"#FFFFFF\" cellspacing=\"0\" cellpadding=\"0\">\n"
      "<tr><td width=\"100%\" bgcolor=\"#336699\" height=\"19\" valign=\"middle\"><font color=\"#FFFFFF\">&nbsp;"
      "<img src=\"images/arrow1.gif\">&nbsp;全国邮政编码及区号</font></td></tr>\n"
      "<tr><td width=\"100%\"><div align=\"center\">\n<map name=\"FPMap0\" id=\"FPMap0\">\n";
  // The province is first encoded as a query value and then escaped for the attribute; the other
  // order would encode the escapes into the value. The list compares ZipCity with its Province
  // column for equality, so the names here must be spelled as they are stored.
  for (const runtime::ChinaMapArea& a : runtime::chinaMapAreas())
    o += "<area href=\"OA_ZipList.asp?ZipCity=" + html::attr(url::param(a.province)) + "\" shape=\"" +
         std::string(a.shape) + "\" coords=\"" + std::string(a.coords) + "\" alt=\"" + std::string(a.province) + "\">\n";
  o += "</map>\n<img id=\"IMG1\" src=\"images/china.gif\" width=\"506\" height=\"584\" border=\"0\" usemap=\"map.asp#FPMap0\">\n"
       "</div></td></tr>\n<tr><td width=\"100%\" height=\"10\"></td></tr>\n</table>\n</td></tr></table>\n</div>\n</body>\n</html>\n";
  ctx.response.write(o);
}

}  // namespace lumora::desk::lists
