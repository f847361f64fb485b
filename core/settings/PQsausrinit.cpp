// The site customisation form: company texts, the module subscription and
// the four site pictures with their previews.
#include "core/settings/pages.h"

#include "core/settings/site_defaults.h"
#include "runtime/access/funlist.h"
#include "runtime/text/html.h"
#include "runtime/output/menu_catalogue.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

#include <string>

namespace lumora::core::settings {
namespace {

struct TextField {
  std::string_view name, label, alert, hint, css;
  bool picture;
};

constexpr TextField kFields[] = {
    {"IncName", "公司名称", "请填写公司名称", "", " class=\"longtext\"", false},
    {"SysName", "系统名称", "请填写系统名称", "", " class=\"longtext\"", false},
    {"IncURL", "公司网址", "请填写公司网址", "", " class=\"longtext\"", false},
    {"IncICON", "公司图标", "请填写公司图标", "(72*42)", " class=\"longtext\"", true},
    {"TopBgImg", "工具栏背景图", "请填写工具栏背景图", "(706*46)", "", true},
    {"LoginImg", "登录界面图", "请填写登录界面图", "(400*35)", " class=\"longtext\"", true},
    {"LoginBgImg", "登录界面背景图", "请填写登录界面背景图", "(202*147)", " class=\"longtext\"", true},
};

// The modules the site can switch, in the menus' order, with their labels.
std::vector<const runtime::menu::Group*> modules() {
  std::vector<const runtime::menu::Group*> out;
  for (const runtime::menu::Group& g : runtime::menu::catalogue())
    if (!g.module.empty()) out.push_back(&g);
  return out;
}

const Value& fieldValue(const runtime::SiteConfig& s, std::string_view name) {
  if (name == "IncName") return s.IncName;
  if (name == "SysName") return s.SysName;
  if (name == "IncURL") return s.IncURL;
  if (name == "IncICON") return s.IncICON;
  if (name == "TopBgImg") return s.TopBgImg;
  if (name == "LoginImg") return s.LoginImg;
  return s.LoginBgImg;
}

std::string defaultsScript(const runtime::Settings& settings) {
  std::string js = "<script language=\"javascript\">\n";
  for (std::string_view name : {"IncName", "IncICON", "IncURL", "LoginBgImg", "LoginImg", "SysName", "TopBgImg"})
    js += "function btn" + std::string(name) + "_onclick(){document.form1." + std::string(name) +
          ".value=\"" + js::str(settings::siteDefault(settings, name)) + "\";}\n";
  return js + "</script>\n";
}

constexpr std::string_view kScripts = R"~(<script language="javascript">
function menuclick(obj){
var els=document.form1.elements,flag=false,i;
for(i=0;i<els.length;i++){if(els[i].name==obj){flag=els[i].checked;break;}}
for(i=0;i<els.length;i++)
if(els[i].name.substring(0,3)=="CHK" && els[i].value==obj.substring(obj.length-3)) els[i].checked=flag;
}
</script>
)~";

}  // namespace

void PQsausrinit::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKSYS09")) runtime::endPage();
  runtime::PQgetsysI_init(ctx);
  const runtime::SiteConfig& s = ctx.sys;
  const std::string moduleList = s.SystemModels.toText();

  auto& out = ctx.response;
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n"
            "<script language=\"javascript\" src=\"type.js\"></script>\n"
            "<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\">\n"
            "<link rel=\"stylesheet\" type=\"text/css\" href=\"table.css\">\n<title></title>\n");
  out.write(defaultsScript(ctx.env.settings));
  out.write("</head>\n");
  out.write(kScripts);
  std::string check = "<script language=\"javascript\">\nfunction check(){\n";
  for (const TextField& f : kFields)
    check += "if(document.form1." + std::string(f.name) + ".value.length==0){alert(\"" + std::string(f.alert) +
             "\");document.form1." + std::string(f.name) + ".focus();return false;}\n";
  check += "var strFunList=\"\",i,els=document.form1.elements;\n"
           "for(i=0;i<els.length;i++) if(els[i].name.substring(0,6)==\"CHKSSS\" && els[i].checked) "
           "strFunList=strFunList+\"*\"+els[i].name;\n"
           "document.form1.SSS.value=strFunList+\"*\";\nreturn true;\n}\n</script>\n";
  out.write(check);
  out.write("<body topmargin=\"10\" leftmargin=\"0\">\n");
  out.write("<form method=\"post\" action=\"SA_UsrInitDo.asp\" name=\"form1\" id=\"form1\" onsubmit=\"return check()\">\n");
  out.write("<input type=\"hidden\" name=\"SSS\" id=\"SSS\" value=\"" + html::attr(moduleList) + "\">\n");
  out.write("<table width=\"90%\" align=\"center\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr><td bgcolor=\"#F5F5F5\">\n");
  out.write("<table width=\"100%\" border=\"1\" bordercolorlight=\"#808080\" bordercolordark=\"#FFFFFF\" cellspacing=\"0\">\n");
  out.write("<tr><td bgcolor=\"#336699\" height=\"19\"><font color=\"#FFFFFF\">&nbsp;<img src=\"images/arrow1.gif\">&nbsp;" +
            html::text(s.title) + "</font></td></tr>\n<tr><td>\n<table width=\"100%\" border=\"0\">\n");
  auto textRow = [&](const TextField& f) {
    const Value& value = fieldValue(s, f.name);
    std::string label = std::string(f.label) + "<font color=\"#ff0000\">*</font>";
    if (!f.hint.empty()) label += "<br>" + std::string(f.hint);
    out.write("<tr><td width=\"120\" align=\"right\" nowrap>" + label + "&nbsp;&nbsp;&nbsp;</td><td width=\"495\">"
              "<input type=\"text\" name=\"" + std::string(f.name) + "\" size=\"50\" maxlength=\"50\"" +
              std::string(f.css) + " value=\"" + html::attr(value) + "\">"
              "<input type=\"button\" name=\"btn" + std::string(f.name) + "\" value=\"默认\" class=\"buttons02\" "
              "onclick=\"btn" + std::string(f.name) + "_onclick()\"></td></tr>\n");
    if (f.picture)
      out.write("<tr><td width=\"115\" align=\"right\" nowrap>预览&nbsp;&nbsp;&nbsp;</td><td width=\"495\"><img src=\"" +
                html::attr(value) + "\" alt=\"" + std::string(f.label) + "\"></td></tr>\n");
  };
  for (int i = 0; i < 3; ++i) textRow(kFields[i]);
  out.write("<tr><td width=\"120\" align=\"right\" nowrap>功能模块订阅&nbsp;&nbsp;&nbsp;</td><td width=\"495\">\n");
  out.write("<table border=\"1\" bordercolordark=\"#ffffff\" bordercolorlight=\"#054B92\" cellspacing=\"0\" width=\"100%\" height=\"100%\">\n");
  out.write("<tr bgcolor=\"#f2f8ff\"><td width=\"100\"><input type=\"checkbox\" name=\"MENUCHECKSSS\" value=\"SSS\" "
            "id=\"Checkbox105\" onclick=\"menuclick('MENUCHECKSSS')\"></td><td colspan=\"4\"><b><font color=\"#ff6000\">全部选中</font></b></td></tr>\n");
  out.write("<tbody id=\"MSSS\">\n");
  const std::vector<const runtime::menu::Group*> groups = modules();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (i % 2 == 0) out.write("<tr><td width=\"50\"></td>");
    const std::string code(groups[i]->module);
    out.write("<td width=\"1\" align=\"right\"><input type=\"checkbox\" name=\"" + code + "\" value=\"SSS\" id=\"Checkbox13\"" +
              (runtime::funlist::contains(moduleList, code) ? " checked" : "") + "></td><td width=\"50%\" nowrap>" +
              std::string(groups[i]->label) + "</td>");
    if (i % 2 == 1 || i + 1 == groups.size()) out.write("</tr>\n");
  }
  out.write("</tbody>\n</table>\n</td></tr>\n");
  for (int i = 3; i < 7; ++i) textRow(kFields[i]);
  out.write("<tr><td colspan=\"2\">&nbsp;</td></tr>\n");
  out.write("<tr><td colspan=\"2\">注意：加<font color=\"#ff0000\">*</font>号的为必填项。</td></tr>\n");
  out.write("</table>\n</td></tr>\n</table>\n</td></tr>\n<tr><td height=\"10\"></td></tr>\n");
  out.write("<tr><td>&nbsp;&nbsp;&nbsp;<input type=\"submit\" name=\"btnOK\" value=\"确认\" class=\"buttons02\"></td></tr>\n");
  out.write("</table>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::core::settings
