// The box of the fifty newest articles that outside pages embed: a fragment
// without head or body whose every address is absolute, under the prefix
// the site also answers at, and always into the public reader.
#include <string>

#include "information/reader/pages.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::information::reader {

// Writes an embeddable box in three steps: the pop-up script, the frame with its heading, then the
// article lines and the closing tags. It does without the startup call the reader's other pages
// use and opens the connection itself, which has to happen before the query. One address base,
// built at the top, serves the links and images, and the same string buffer is emptied and reused
// between the two large writes.
void PQInfinforindex::I_init(runtime::PageContext& ctx) {
  auto& out = ctx.response;
  // The parts are joined without a separator, so the configured prefix must itself end in a slash.
  const std::string base = ctx.env.settings.sitePrefix + "InforForWeb/";
  // The fragment has no head in which to load a script file, so it brings the function its article
  // links call. The name becomes global in the embedding page and must match the one used in the
  // links.
  out.write("<script id=\"clientEventHandlersJS\" language=\"javascript\">\nfunction popwin2(url) {\n"
            "  window.open(url, \"search\", \"resizable=yes,top=0,left=0, width=500, height=545, scrollbars=yes, "
            "toolbar=no\");\n}\n</script>\n");
  ctx.server.setScriptTimeout(99999);
  runtime::openPageConnection(ctx);
  // Encoded once here, so the places below can put it straight into an attribute; encoding it
  // again there would double the escapes.
  const std::string home = html::attr(base + "default.asp");
  const std::string more = "<a href=\"" + home + "\" target=\"_new\"><img src=\"" + html::attr(base + "images/more.gif") +
                           "\" id=\"IMG1\" width=\"16\" height=\"16\" border=\"0\"></a>";
  std::string o = "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" "
                  "style=\"border-left: 1px solid #619ccf\">\n<tr>"
                  "<td width=\"140\" height=\"21\" valign=\"bottom\" background=\"" +
                  html::attr(base + "images/tab.gif") +
                  "\">&nbsp;<b><font color=\"#FFFFFF\">最 新 资 讯</font></b></td>"
                  "<td width=\"*\" height=\"21\">&nbsp;</td>"
                  "<td align=\"right\" width=\"26\" height=\"21\" valign=\"bottom\" nowrap><a href=\"" + home +
                  "\" target=\"_new\">更多</a></td>"
                  "<td align=\"right\" width=\"26\" height=\"21\" valign=\"middle\">" + more + "</td></tr>\n</table>\n";
  // At least 99 high: the list it holds is taller and must not spill out.
  o += "<fieldset style=\"border: 1px solid #6699cc; min-height: 99px\" align=\"center\">\n"
       "<table width=\"95%\" border=\"0\" cellspacing=\"6\" cellpadding=\"0\" align=\"center\">\n<tr><td>"
       "<div style=\"background-color: #ffffff; width: 374px; height: 525px; border: 1px solid #ffffff\">\n";
  // The frame is handed to the response before the articles are read, so the closing tags written
  // after the loop must match the elements opened here.
  out.write(o);
  // Only articles whose subclass still exists.
  const db::Recordset rows = ctx.db().query(
      "SELECT a.ArticleID, a.title, a.UpdateTime, a.hits FROM OA_Infor_Article a"
      " JOIN OA_Infor_SubClass s ON s.SubClassID = a.SubClassID ORDER BY a.ArticleID DESC LIMIT 50");
  o.clear();
  // With no rows the message takes the place of the list; the loop then runs zero times and the
  // closing markup still follows.
  if (rows.eof()) o += "没有或没有找到任何资讯 ";
  for (const auto& a : rows) {
    // The address passes through two encodings, inside out: first as a script string between the
    // quotes, then the whole call as an attribute. The browser undoes them in the opposite order,
    // so swapping them would break the link.
    o += "<font face=\"Wingdings 2\" color=\"#66cc00\">8</font>&nbsp;<a href=\"" +
         html::attr("javascript:popwin2('" +
                    js::str(base + "list.asp?id=" + std::to_string(a["ArticleID"].toInt64())) + "')") +
         "\" title=\"" + html::attr(a["title"]) + "\">" + html::text(a["title"]) + "</a>&nbsp;&nbsp;" +
         listDate(a["UpdateTime"], ctx.now(), "#bb202f") + ",<font color=\"green\">" +
         std::to_string(a["hits"].isBlank() ? 0 : a["hits"].toInt64()) + "</font><br>\n";
  }
  o += "</div></td></tr>\n<tr><td align=\"right\" height=\"20\" valign=\"bottom\">"
       "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
       "<td align=\"right\" height=\"20\" valign=\"bottom\"><a href=\"" + home + "\" target=\"_new\">更多</a></td>"
       "<td align=\"right\" width=\"26\" height=\"20\" valign=\"middle\">" + more + "</td></tr></table>"
       "</td></tr>\n</table>\n</fieldset>\n";
  out.write(o);
}

}  // namespace lumora::information::reader
