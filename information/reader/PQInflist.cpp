// The article view: one article in a pop-up window with its title picture,
// content and attachments. Every reading counts, reloads included; the
// count is raised by the database in one statement before the article is
// read, so readings at the same moment are all counted.
#include <string>

#include "information/reader/pages.h"
#include "information/values.h"
#include "runtime/output/sanitizer.h"
#include "runtime/text/html.h"

namespace lumora::information::reader {
namespace {

// The scroll goes one pixel a tick until a click or the page's end; a
// second double-click while it runs starts no second timer.
constexpr std::string_view kScripts = R"(<script language="javascript">
function openWin(url) {
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=yes,width=370,height=330;");
}
function MM_openBrWindow(theURL, winName, features) {
  window.open(theURL, winName, features);
}
var currentpos, timer = null;
function initialize() {
  if (timer) return;
  timer = setInterval(scrollwindow, 50);
}
function sc() {
  if (timer) clearInterval(timer);
  timer = null;
}
function scrollwindow() {
  var page = document.scrollingElement || document.documentElement;
  currentpos = page.scrollTop;
  window.scroll(0, currentpos + 1);
  if (page.scrollTop != currentpos + 1) sc();
}
document.onmousedown = sc;
document.ondblclick = initialize;
</script>
)";

}  // namespace

// Shows one article through a fixed sequence: the key is checked, the count raised, the title read
// for the head, and then the article itself and its attachments are read for the body. The title
// query and the article query are separate and filter differently, so one can find a row where the
// other does not. Everything from the article's title down is collected in one string and written
// last.
void ArticlePage::I_init(runtime::PageContext& ctx) {
  startup(ctx, folder_, {.htfunction = true});
  const long long id = requireWhole(ctx.request["id"]);
  // Raised before the article is read, so the number at the foot includes the present reading: a
  // stored 41 becomes 42 and 42 is shown. A key that matches no article changes no row.
  ctx.db().execute("UPDATE OA_Infor_Article SET hits = hits + 1 WHERE ArticleID = ?", {id});
  // The inner joins return a row only while both the class and the subclass exist; otherwise the
  // window title stays empty.
  const db::Recordset titled = ctx.db().query(
      "SELECT a.title FROM OA_Infor_Article a"
      " JOIN OA_Infor_Class c ON c.ClassID = a.ClassID"
      " JOIN OA_Infor_SubClass s ON s.SubClassID = a.SubClassID"
      " WHERE a.ArticleID = ?",
      {id});
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n<title>" +
            (titled.eof() ? std::string() : html::text(titled["title"])) + "</title>\n");
  // Must come before the head is closed below. The double-click hint in the first table row
  // depends on the handlers these scripts install.
  out.write(kScripts);
  out.write("</head>\n<body leftmargin=\"0\" topmargin=\"0\" marginheight=\"0\" marginwidth=\"0\" bgcolor=\"#edf2fc\">\n"
            "<table width=\"95%\" align=\"center\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\"><tr><td>\n"
            "<table width=\"100%\" cellspacing=\"1\" cellpadding=\"4\" border=\"0\">\n<tr>");
  // Filters by the article key alone, so an article whose class or subclass has gone still opens
  // here.
  const db::Recordset a = ctx.db().query(
      "SELECT title, content, UserName, UpdateTime, IsImg, writefrom, hits FROM OA_Infor_Article WHERE ArticleID = ?",
      {id});
  // No return follows, so the code counts on endPage leaving the method; the lines below read
  // fields of a row that would not exist.
  if (a.eof()) {
    out.write("没有找到相关资讯。");
    runtime::endPage();
  }
  out.write("<td colspan=\"2\" align=\"right\">双击滚屏&nbsp;&nbsp;<a href=\"javascript:window.close()\">关闭窗口</a></td>"
            "</tr>\n<tr><td colspan=\"2\">\n");
  // A null account shows the text for unknown and skips the name lookup.
  std::string o = "<center><b><font size=\"3\">" + html::text(a["title"]) + "</font></b><br>\n<br>\n时间：" +
                  html::text(a["UpdateTime"]) + "&nbsp;&nbsp;作者：" +
                  (a["UserName"].isNull() ? std::string("不详") : html::text(displayName(ctx, a["UserName"])));
  // The page only links the title picture; the browser fetches it with a request of its own, by
  // article key.
  if (a["IsImg"].toText() == "1") o += "<br>\n<img src=\"showImg.asp?ArticleID=" + std::to_string(id) + "\">";
  // The content is stored as markup and goes through richText, whereas the title and the source go
  // through plain text encoding, which would show tags as characters.
  o += "</center>\n<hr color=\"green\" noshade size=\"1\">\n<p>" + html::richText(ctx.request, a["content"].toText()) +
       "</p><br><br>\n";
  // Attachments are numbered by a counter of their own, while SerialNumber only sets the order:
  // serials 2 and 5 appear as 1 and 2.
  long long n = 0;
  for (const auto& f : ctx.db().query(
           "SELECT FileName, FileTitle FROM OA_Infor_Attachments WHERE InforID = ? ORDER BY SerialNumber", {id})) {
    // The file name is escaped for the script string first, and the finished call is then encoded
    // for the attribute; a quote in the name would otherwise end the string early.
    o += "附件" + std::to_string(++n) + "：<a style=\"cursor:pointer\" onclick=\"" +
         html::attr("openWin('../file/" + js::str(f["FileName"]) + "')") + "\">" + html::text(f["FileTitle"]) +
         "</a>&nbsp;<br>\n";
  }
  o += "<p align=\"right\">来源：" + (a["writefrom"].isNull() ? std::string("不详") : html::text(a["writefrom"])) +
       "&nbsp;&nbsp;阅读人次：" + html::text(a["hits"]) + "</p>\n";
  o += "</td></tr>\n</table>\n</td></tr></table>\n</body>\n</html>\n";
  out.write(o);
}

}  // namespace lumora::information::reader
