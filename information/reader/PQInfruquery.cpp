// The search results: the articles whose title, content or (staff folder)
// account holds the keyword, within all articles, a class or a subclass,
// newest first and page by page; titles with the keyword in red, or an
// excerpt of the content with the keyword in red.
#include <optional>
#include <string>

#include "information/reader/nav_bar.h"
#include "information/reader/pages.h"
#include "information/reader/search_box.h"
#include "platform/value/vb.h"
#include "runtime/output/sanitizer.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"

namespace lumora::information::reader {
namespace {

namespace search = runtime::search;

// The keyword as the search matches, shows and carries it on. Applying it
// twice changes nothing, so the next page searches the same.
std::string normalised(std::string keyword) {
  keyword = vb::replace(keyword, "'", "‘");
  keyword = vb::replace(keyword, "<", "&lt;");
  keyword = vb::replace(keyword, ">", "&gt;");
  return vb::replace(keyword, " ", "&nbsp;");
}

constexpr std::string_view kRed = "<font color=\"red\">";

// The stored title with each occurrence of the keyword in red; the pieces
// between are encoded, the keyword (which holds no "<" or ">") is written
// as normalised.
std::string markedTitle(const std::string& title, const std::string& keyword) {
  if (keyword.empty()) return html::text(title);
  std::string o;
  std::size_t from = 0;
  for (std::size_t at = title.find(keyword); at != std::string::npos; at = title.find(keyword, from)) {
    o += html::text(std::string_view(title).substr(from, at - from)) + std::string(kRed) + keyword + "</font>";
    from = at + keyword.size();
  }
  return o + html::text(std::string_view(title).substr(from));
}

// Sanitized markup with each occurrence of `needle` in its text (never
// inside a tag) in red.
std::string markedText(const std::string& markup, const std::string& needle) {
  if (needle.empty()) return markup;
  std::string o;
  std::size_t i = 0;
  while (i < markup.size()) {
    if (markup[i] == '<') {
      const std::size_t end = markup.find('>', i);
      const std::size_t stop = end == std::string::npos ? markup.size() : end + 1;
      o.append(markup, i, stop - i);
      i = stop;
      continue;
    }
    const std::size_t next = std::min(markup.find('<', i), markup.size());
    const std::string text = markup.substr(i, next - i);
    std::size_t from = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, from)) {
      o += text.substr(from, at - from) + std::string(kRed) + needle + "</font>";
      from = at + needle.size();
    }
    o += text.substr(from);
    i = next;
  }
  return o;
}

std::string orUnknown(const std::string& text) { return text.empty() ? "不详" : text; }

}  // namespace

void ResultsPage::I_init(runtime::PageContext& ctx) {
  startup(ctx, folder_, {.myconfig = true, .htfunction = true});
  const long long perPage = pageSize(ctx, folder_);
  const Request& rq = ctx.request;
  const std::string keyword = normalised(rq["keyword"].toText());
  std::string action = rq["action"].toText();
  // Visitors of the public folder do not search by staff account.
  const bool byAccount = action == "UserName" && folder_ == Folder::Staff;
  const bool titleLayout = action == "title";

  const std::optional<long long> classKey = optionalKey(rq["classid"]);
  const std::optional<long long> subKey = optionalKey(rq["SubClassID"]);
  // A key that names no row ends the page like a read past the last row.
  const std::string className =
      classKey ? ctx.db().query("SELECT Class FROM OA_Infor_Class WHERE ClassID = ?", {*classKey})["Class"].toText()
               : "所有资讯";
  const std::string subName =
      subKey ? ctx.db()
                   .query("SELECT SubClass FROM OA_Infor_SubClass WHERE SubClassID = ?", {*subKey})["SubClass"]
                   .toText()
             : "所有资讯";

  search::Condition cond;
  if (classKey) cond.add("ClassID = ?", {*classKey});
  if (subKey) cond.add("SubClassID = ?", {*subKey});
  if (!keyword.empty()) {
    const std::string pattern = "%" + search::escapeLike(keyword) + "%";
    if (action == "title") cond.add("title LIKE ? ESCAPE '\\'", {pattern});
    else if (action == "content") cond.add("content LIKE ? ESCAPE '\\'", {pattern});
    else if (byAccount) cond.add("UserName LIKE ? ESCAPE '\\'", {pattern});
  }
  search::ListQuery q;
  q.columns = "ArticleID, title, content, UserName, writefrom, UpdateTime";
  q.from = "OA_Infor_Article";
  q.key = "ArticleID";
  q.orderBy = "ArticleID DESC";
  const search::Result r = search::run(ctx.db(), q, cond, rq["page"], perPage);
  const ClassSet set = loadClasses(ctx.db());

  auto& out = ctx.response;
  out.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n");
  if (folder_ == Folder::Public) out.write("<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n");
  out.write("<title>搜索结果</title>\n<script language=\"javascript\" src=\"popwin2.js\"></script>\n"
            "<script language=\"javascript\" src=\"alt.js\"></script>\n</head>\n"
            "<body leftmargin=\"0\" topmargin=\"0\" marginheight=\"0\" marginwidth=\"0\" bgcolor=\"#f2f8ff\">\n");
  std::string bar = "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"3\">\n"
                    "<tr><td bgcolor=\"#336699\"><font color=\"#FFFFFF\">";
  for (const db::Row& c : set.classes)
    bar += "|&nbsp;&nbsp;<a href=\"index.asp?classid=" + std::to_string(c["ClassID"].toInt64()) +
           "\"><font color=\"#FFFFFF\">" + html::text(c["Class"]) + "</font></a>&nbsp;&nbsp;|";
  bar += "</font></td></tr>\n</table>\n<br>\n";
  out.write(bar);
  out.write("<div align=\"center\">\n<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n"
            "<tr><td align=\"center\" valign=\"top\" width=\"780\">\n查询条件：" + std::string(kRed) + keyword +
            "</font>在" + html::text(className) + "的" + html::text(subName) + "中\n");

  bool barWritten = false;
  if (r.paging.total == 0) {
    out.write("<p align=\"center\">没有或没有找到任何资讯</p>\n");
  } else {
    runtime::guard(ctx, "showcontent", [&] {
      // The keyword as the sanitizer writes text, to find it in an excerpt.
      const std::string needle = keyword.empty() ? "" : html::sanitize(keyword);
      std::string o = "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<br>\n<br>\n"
                      "<table width=\"550\" align=\"center\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\">"
                      "<tr><td bgcolor=\"#f2f8ff\" style=\"border: 1px solid #f2f8ff\">\n";
      long long n = 0;
      for (const auto& a : r.rows) {
        o += std::to_string(++n) + ".";
        const std::string account = a["UserName"].toText();
        if (titleLayout) {
          o += "<a style=\"line-height: 150%\" href=\"" + articleHref(a["ArticleID"]) +
               "\" onmouseover=\"showPopupText\" title=\"" + html::attr(a["title"]) + "\">" +
               markedTitle(a["title"].toText(), keyword) + "</a> 作者：" +
               (account.empty() ? "不详" : html::text(displayName(ctx, a["UserName"]))) + " 来源： " +
               html::text(orUnknown(a["writefrom"].toText())) + "<br>\n";
          continue;
        }
        // The public folder shows who wrote it by name, never the account.
        const std::string author = account.empty()                ? "不详"
                                   : folder_ == Folder::Public ? html::text(displayName(ctx, a["UserName"]))
                                                               : html::text(account);
        const std::string excerpt = html::richText(rq, vb::left(a["content"].toText(), 60));
        o += articleLinkStart(a, "title") + html::text(a["title"]) + "</a>&nbsp;&nbsp; 作者： " + author +
             " &nbsp;&nbsp;来源： " + html::text(orUnknown(a["writefrom"].toText())) + "<br>\n<blockquote>" +
             markedText(excerpt, needle) + "......[" + html::text(a["UpdateTime"]) + "]<br></blockquote>\n";
      }
      o += "</td></tr></table>\n";
      out.write(o);
    });
    showpage(ctx, r.paging,
             {BarVariant::Search, "ru_query.asp", html::text(subName),
              {{"classid", rq["classid"].toText()},
               {"SubClassID", rq["SubClassID"].toText()},
               {"action", action},
               {"keyword", keyword}}});
    barWritten = true;
  }
  writeSearchBox(ctx, set, folder_ == Folder::Public ? "PQInfquery2I_init" : "PQInfquery3I_init");
  if (barWritten) out.write("</div>\n");
  out.write("</td></tr>\n</table>\n</div>\n<br>\n<hr width=\"70%\">\n</body>\n</html>\n");
}

}  // namespace lumora::information::reader
