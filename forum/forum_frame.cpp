// The forum frame pieces.
#include "forum/forum_frame.h"

#include <array>

#include "runtime/text/html.h"

namespace lumora::forum {
namespace {

constexpr std::array<std::string_view, 22> kFaceNames = {
    "不使用",   "随便说说", "新闻新闻", "新发现啊", "大家小心", "怎么回事", "偷偷的笑", "我很高兴",
    "气死我了", "心情好坏", "呵呵呵呵", "胡说八道", "神秘的笑", "我不同意", "太好了！", "是真的么",
    "我来看看", "我要死了", "快发怒了", "阴险的笑", "好无奈啊", "愁眉苦脸"};

}  // namespace

std::string head(const HeadOptions& o) {
  std::string s = "<html>\n<head>\n<title>" + html::text(o.title) +
                  "</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n";
  if (o.noCache) s += "<meta http-equiv=\"pragma\" content=\"no-cache\">\n";
  s += o.beforeSheets;
  const std::string base(o.sheetBase);
  s += "<link rel=\"stylesheet\" href=\"" + base + "style.css\" type=\"text/css\" title=\"style\">\n";
  s += "<link rel=\"stylesheet\" href=\"" + base + "table.css\" type=\"text/css\">\n";
  s += "<script language=\"javascript\" src=\"../type.js\"></script>\n";
  s += o.afterSheets;
  s += "</head>\n<body bgcolor=\"#ffffff\" link=\"#003366\" leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" "
       "marginheight=\"0\">\n<div align=\"center\">\n";
  return s;
}

std::string foot() { return "</div>\n</body>\n</html>\n"; }

std::string heading(std::string_view text, Blanks blanks) {
  return "<br><font color=\"#ff6000\" size=\"2\"><b>" + std::string(blanks == Blanks::Lead ? "&nbsp;&nbsp;" : "") +
         std::string(text) + "</b></font>\n";
}

std::string boardHeading(std::string_view boardName) {
  return heading("【" + html::text(boardName) + "】论坛");
}

std::string navigationLinks() {
  return "<td align=\"center\" nowrap><a href=\"LunTan.asp\"><acronym title=\"返回论坛首页\">论坛首页</acronym></a>"
         " | <a href=\"search.asp\"><acronym title=\"搜索论坛中的文章\">高级搜索</acronym></a>"
         " | <a href=\"Hot.asp\"><acronym title=\"论坛的精华文章，建议您发表文章之前首先浏览\">热门主题</acronym></a></td>";
}

std::string navigation(std::string_view width, std::string_view before) {
  return "<table width=\"" + std::string(width) + "\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\"><tr>" +
         std::string(before) + navigationLinks() + "</tr></table>\n";
}

std::string functionBar() {
  return "<tr><td><b>[论坛功能区]</b> <a href=\"Show_newly.asp?count=25\">最近25篇主题</a>"
         " | <a href=\"Show_hot.asp?count=25\">点击最多25篇主题</a>"
         " | <a href=\"Show_pop.asp?count=25\">回复最多25篇主题</a>"
         " | <a href=\"UserHot.asp?what=topposters&amp;perpage=25\">发表文章前10名</a></td></tr>\n";
}

std::string searchBox() {
  return "<form name=\"form1\" method=\"post\" action=\"search_result.asp\" style=\"margin:0\">论坛全文搜索："
         "<input type=\"text\" name=\"subject\" size=\"10\" maxlength=\"25\"> "
         "<input type=\"image\" name=\"search\" src=\"Images/search.gif\" width=\"16\" height=\"16\" "
         "title=\"搜索\" alt=\"搜索\" align=\"absmiddle\">&nbsp;&nbsp;<a href=\"search.asp\">高级搜索</a></form>";
}

std::string newTopicButton(std::string_view param, std::string_view board) {
  return "<a href=\"Post.asp?" + std::string(param) + "=" + html::attr(url::param(board)) +
         "\"><img src=\"Images/newthread.gif\" border=\"0\" title=\"发表新文章\" alt=\"发表新文章\"></a>";
}

std::string emptyBox(std::string_view message) {
  return "<p align=\"center\"><table width=\"306\" height=\"100\" bgcolor=\"#336699\" cellspacing=\"1\" "
         "cellpadding=\"4\" align=\"center\"><tr><td bgcolor=\"#F5F5F5\" class=\"main1\" width=\"292\" "
         "height=\"53\" align=\"center\">" +
         std::string(message) + "</td></tr></table></p>\n";
}

const std::string_view kSmallWindowScript = R"HTML(<script language="javascript">
function OpenSmallWindows(strURL) {
  window.open(strURL, "_blank", "status=no,resizable=0,toolbar=no,menubar=no,scrollbars=no,width=404,height=205,left=200,top=150");
}
</script>
)HTML";

std::string shortMessageHref(const Value& name, const Value& account) {
  return "javascript:OpenSmallWindows('" +
         js::str("../ShortMsg.asp?TrueName=" + url::param(name) + "&UserName=" + url::param(account)) + "');";
}

std::string checkStrScript(SubjectCheck subject) {
  std::string s = "<script language=\"javascript\">\nfunction check_str() {\n  var f = document.searchform;\n";
  if (subject == SubjectCheck::Yes)
    s += "  if (f.subject.value == \"\") {\n    alert(\"主题栏不能为空！\");\n    f.subject.focus();\n    return false;\n  }\n";
  return s + "  if (f.message.value == \"\") {\n    alert(\"文章内容不能为空！\");\n    f.message.focus();\n"
             "    return false;\n  }\n  return true;\n}\n</script>\n";
}

std::string facePicker() {
  std::string s;
  for (int n = 1; n <= 21; ++n) {
    const std::string name(kFaceNames[n]);
    s += "<input type=\"radio\" name=\"txt_fdface\" value=\"" + std::to_string(n) +
         "\">&nbsp;&nbsp;<img src=\"Images/icon" + std::to_string(n) +
         ".gif\" width=\"18\" height=\"18\" title=\"" + name + "\" alt=\"" + name + "\">";
    if (n == 7 || n == 14 || n == 21)
      s += "<br>\n";
    else
      s += "&nbsp;&nbsp;&nbsp;&nbsp;";
  }
  s += "<input type=\"radio\" name=\"txt_fdface\" value=\"0\" checked>不使用\n";
  return s;
}

std::string faceIcon(const Value& storedFace) {
  if (storedFace.isEmpty() || storedFace.isNull()) return {};
  long long n = 0;
  try {
    n = storedFace.toInt64();
  } catch (const VbError&) {
    return {};
  }
  if (n < 1 || n > 21) return {};
  return "<img src=\"images/icon" + std::to_string(n) + ".gif\">&nbsp;";
}

}  // namespace lumora::forum
