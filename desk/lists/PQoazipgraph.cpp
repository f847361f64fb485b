// The map of China whose provinces lead to their postcodes and area codes.
#include "desk/lists/pages.h"

#include "runtime/html.h"
#include "runtime/startup.h"

namespace lumora::desk::lists {
namespace {

struct Area {
  std::string_view province, shape, coords;
};
// The areas of the 506 by 584 picture; 天津 comes before 北京, so it wins
// on their shared edge.
constexpr Area kAreas[] = {
    {"浙江", "RECT", "410,275,441,293"},
    {"江苏", "POLY", "395,224,419,222,428,239,432,251,426,258,409,257,409,237"},
    {"福建", "RECT", "395,312,419,326"},
    {"广西", "RECT", "292,338,335,364"},
    {"黑龙江", "RECT", "435,54,477,72"},
    {"吉林", "RECT", "442,104,470,115"},
    {"辽宁", "RECT", "419,132,443,145"},
    {"天津", "RECT", "382,158,406,171"},
    {"北京", "RECT", "371,147,398,158"},
    {"河北", "POLY", "356,204,369,207,376,188,389,183,387,178,380,178,376,169,366,169,366,162,370,157,369,145,352,145,356,158,360,171,352,178,359,189"},
    {"山东", "RECT", "380,195,411,215"},
    {"内蒙古", "POLY", "392,86,408,101,372,129,331,157,282,167,245,165,241,147,309,146,356,116"},
    {"新疆", "RECT", "54,139,151,157"},
    {"甘肃", "POLY", "206,151,195,164,227,181,248,193,257,219,259,233,268,242,279,247,285,237,285,223,276,210,264,195,246,179"},
    {"宁夏", "RECT", "275,189,301,205"},
    {"陕西", "POLY", "305,195,323,192,325,220,326,240,315,252,295,245,305,229,309,212"},
    {"山西", "POLY", "334,170,350,168,353,189,346,217,330,217,332,186"},
    {"河南", "RECT", "333,226,369,244"},
    {"安徽", "POLY", "379,236,396,234,411,268,394,274"},
    {"湖北", "POLY", "323,260,331,248,367,268,355,282"},
    {"江西", "POLY", "372,286,396,288,385,331,366,329"},
    {"广东", "POLY", "379,339,388,355,339,376,336,362"},
    {"贵州", "RECT", "273,313,310,328"},
    {"重庆", "POLY", "308,262,314,269,307,277,313,295,288,288"},
    {"四川", "RECT", "221,261,286,280"},
    {"青海", "RECT", "148,201,245,218"},
    {"西藏", "POLY", "51,228,69,228,145,259,194,275,187,282,100,263"},
    {"云南", "POLY", "208,328,251,329,251,359,212,360"},
    {"海南", "RECT", "313,400,337,412"},
    {"台湾", "RECT", "435,327,458,355"},
    {"上海", "RECT", "435,255,459,261"},
    {"澳门", "RECT", "336,380,359,392"},
};

}  // namespace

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
  for (const Area& a : kAreas)
    o += "<area href=\"OA_ZipList.asp?ZipCity=" + html::attr(url::param(a.province)) + "\" shape=\"" +
         std::string(a.shape) + "\" coords=\"" + std::string(a.coords) + "\" alt=\"" + std::string(a.province) + "\">\n";
  o += "</map>\n<img id=\"IMG1\" src=\"images/china.gif\" width=\"506\" height=\"584\" border=\"0\" usemap=\"map.asp#FPMap0\">\n"
       "</div></td></tr>\n<tr><td width=\"100%\" height=\"10\"></td></tr>\n</table>\n</td></tr></table>\n</div>\n</body>\n</html>\n";
  ctx.response.write(o);
}

}  // namespace lumora::desk::lists
