// The articles of one class, or of one subclass of it, newest first and
// page by page, beside the most read; above them the class links and the
// path, below them the navigation bar and the search box.
#include <optional>
#include <string>

#include "information/reader/nav_bar.h"
#include "information/reader/pages.h"
#include "information/reader/search_box.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"

namespace lumora::information::reader {
namespace {

// Lists one class's articles, optionally narrowed to a subclass. The keys are settled first, then
// the class set and the page of articles are read, and only after that does output begin, from the
// class band down to the search box. The one class set supplies the names, the links and the
// search box. A subclass key changes the query, the path and the list's header together, so these
// three must stay in agreement.
std::string subclassLink(long long classKey, const db::Row& s) {
  return "&nbsp;<a href=\"" +
         html::attr("index.asp?classid=" + std::to_string(classKey) +
                    "&SubClassID=" + std::to_string(s["SubClassID"].toInt64())) +
         "\"><font color=\"#FFFFFF\">" + html::text(s["SubClass"]) + "</font></a>";
}

// The rows are gathered in one string and written at the end, so an exception halfway leaves no
// partial list in the response. The counter starts anew on each call, which makes every page of
// the list begin at 1.
void showcontent(runtime::PageContext& ctx, const runtime::search::Result& r) {
  runtime::guard(ctx, "showcontent", [&] {
    std::string o;
    long long n = 0;
    for (const auto& a : r.rows) {
      o += "<font face=\"Wingdings\" color=\"#336699\" size=\"4.5\">2</font>" + std::to_string(++n) + ". " +
           articleLinkStart(a, "alt") + html::text(a["title"]) + "</a> (" + listDate(a["UpdateTime"], ctx.now()) +
           ",<font color=\"green\">" + std::to_string(a["hits"].isBlank() ? 0 : a["hits"].toInt64()) +
           "</font>)<br>\n";
    }
    ctx.response.write(o);
  });
}

}  // namespace

void ClassListPage::I_init(runtime::PageContext& ctx) {
  startup(ctx, folder_, {.myconfig = true});
  const long long perPage = pageSize(ctx, folder_);
  const Request& rq = ctx.request;
  // A request without a class falls back to class 1, so from here on there is always a key to
  // filter by and a tab to compare with.
  const long long classKey = optionalKey(rq["classid"]).value_or(1);
  const std::optional<long long> subKey = optionalKey(rq["SubClassID"]);

  const ClassSet set = loadClasses(ctx.db());
  const db::Row* cls = set.classOf(classKey);
  // The key may match no class, in which case the pointer is null and the name stays empty in the
  // title and the path.
  const std::string className = cls ? (*cls)["Class"].toText() : "";
  std::string heading = "全部资讯";
  // The heading has three outcomes: the general text without a subclass key, the subclass's name
  // when the key is found, and an empty text when it is not.
  if (subKey) {
    const db::Row* sub = set.subclassOf(*subKey);
    heading = sub ? (*sub)["SubClass"].toText() : "";
  }

  runtime::search::ListQuery q;
  q.columns = "ArticleID, title, UpdateTime, hits";
  q.from = "OA_Infor_Article";
  q.key = "ArticleID";
  // Both keys must match when a subclass is given, so a subclass key paired with another class's
  // key does not bring in that subclass's articles from its own class.
  q.where = subKey ? "SubClassID = ? AND ClassID = ?" : "ClassID = ?";
  // The values must follow the order of the placeholders, subclass first: classid 3 with
  // SubClassID 7 gives {7, 3}, and classid 3 alone gives {3}.
  q.params = subKey ? std::vector<Value>{*subKey, classKey} : std::vector<Value>{classKey};
  q.orderBy = "ArticleID DESC";
  // The extra condition is left empty because the where text and its parameters already carry the
  // whole filter.
  const runtime::search::Result r = runtime::search::run(ctx.db(), q, {}, rq["page"], perPage);

  auto& out = ctx.response;
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title>" +
            html::text(className) +
            "</title>\n<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"alt.js\"></script>\n"
            "<script language=\"javascript\" src=\"popwin2.js\"></script>\n</head>\n"
            "<body leftmargin=\"0\" topmargin=\"0\" marginheight=\"0\" marginwidth=\"0\" bgcolor=\"#f2f8ff\">\n");
  std::string band = "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"3\">\n"
                     "<tr><td bgcolor=\"#336699\"><font color=\"#FFFFFF\">";
  if (set.classes.empty()) band += "还没有任何类别";
  for (const db::Row& c : set.classes) {
    const bool marked = c["ClassID"].toInt64() == classKey;
    band += "|&nbsp;&nbsp;<a href=\"default.asp?classid=" + std::to_string(c["ClassID"].toInt64()) +
            "\"><font color=\"" + (marked ? "yellow" : "#FFFFFF") + "\">" + html::text(c["Class"]) +
            "</font></a>&nbsp;&nbsp;|&nbsp;&nbsp;";
  }
  band += "</font></td></tr>\n<tr><td bgcolor=\"#f2f8ff\">|&nbsp;&nbsp;" + html::text(className) + "&gt;&gt;" +
          html::text(heading) + "</td></tr>\n</table>\n<br>\n";
  out.write(band);

  // The chosen subclass stands here as plain yellow text, and the loop below leaves it out of the
  // links, so it appears once. With subclasses 7, 8 and 9 and 8 chosen, the links are 7 and 9.
  std::string header = subKey ? "<font color=\"yellow\">" + html::text(heading) + "</font>"
                              : "<font color=\"yellow\">全部资讯&gt;&gt; </font>";
  for (const db::Row* s : set.subclassesOf(classKey))
    if (!subKey || (*s)["SubClassID"].toInt64() != *subKey) header += subclassLink(classKey, *s);

  out.write("<table width=\"100%\" align=\"center\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n"
            "<tr valign=\"top\"><td width=\"25%\" valign=\"top\">" +
            box("近期热门资讯", hotBoxBody(ctx, HotStyle::ClassList)) +
            "</td><td width=\"3%\">&nbsp;</td><td width=\"72%\" valign=\"top\">\n"
            "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\">\n"
            "<tr><td bgcolor=\"#336699\">" + header + "</td></tr>\n"
            "<tr><td bgcolor=\"#f2f8ff\" style=\"line-height: 150%\">\n");
  // The total over all pages decides, not the rows of this one; when it is zero, neither the list
  // nor the navigation bar is written.
  if (r.paging.total == 0) {
    out.write("<p align=\"center\">没有或没有找到任何资讯</p>\n");
  } else {
    showcontent(ctx, r);
    // The bar is given the request's own texts for the two keys rather than the settled numbers,
    // so the fallback to class 1 is not written into them. The heading is encoded before it is
    // handed over.
    showpage(ctx, r.paging,
             {BarVariant::ClassList, "index.asp", html::text(heading),
              {{"classid", rq["classid"].toText()}, {"SubClassID", rq["SubClassID"].toText()}}});
  }
  writeSearchBox(ctx, set, folder_ == Folder::Public ? "PQInfqueryI_init" : "PQInfquery2I_init");
  out.write("</td></tr>\n</table>\n</td></tr>\n</table>\n</body>\n</html>\n");
}

}  // namespace lumora::information::reader
