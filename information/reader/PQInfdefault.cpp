// The reader's home page: the class tabs with the chosen class's
// subclasses, the ten most read articles, the ten newest of the chosen
// class (or of all) and the guide of every class with its subclasses.
// Four reads, whatever the number of classes.
#include <optional>
#include <string>

#include "information/reader/pages.h"
#include "runtime/text/html.h"

namespace lumora::information::reader {
namespace {

// Builds the home page top down from two inputs: the optional class key of the request and one
// class set loaded before any output. That set feeds both the tab bar and the guide, so neither of
// them queries the database, while the newest list runs its own query. The chosen key steers the
// tabs and the newest list but leaves the guide unchanged.
constexpr std::string_view kHead = R"(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>资讯</title>
<link rel="stylesheet" href="../style.css" type="text/css">
<script language="javascript" src="alt.js"></script>
<script language="javascript" src="popwin2.js"></script>
</head>
<body leftmargin="0" topmargin="0" marginheight="0" marginwidth="0" bgcolor="#f2f8ff">
)";

constexpr std::string_view kBullet = "<font face=\"Wingdings\" color=\"#336699\">v</font>";

// The caller supplies the class key, since only the subclass's own key and name are taken from the
// row. The address is joined first and then encoded as a whole, so the separator between the two
// keys is encoded with it.
std::string subclassLink(const std::string& classKey, const db::Row& s) {
  return "<a href=\"" +
         html::attr("index.asp?classid=" + classKey + "&SubClassID=" + std::to_string(s["SubClassID"].toInt64())) +
         "\">" + html::text(s["SubClass"]) + "</a>";
}

// The inner text is markup and goes out as given, so a caller must encode the class name before
// wrapping it in font or bold tags, as both callers do.
std::string classLink(const db::Row& c, const std::string& inner) {
  return "<a href=\"default.asp?classid=" + std::to_string(c["ClassID"].toInt64()) + "\">" + inner + "</a>";
}

std::string tabBar(const ClassSet& set, std::optional<long long> chosen) {
  std::string o = "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"3\">\n"
                  "<tr><td bgcolor=\"#336699\"><font color=\"#FFFFFF\">";
  if (set.classes.empty()) {
    o += "还没有任何类别";
  } else {
    for (const db::Row& c : set.classes) {
      // The optional is tested before it is dereferenced. Without a class in the request no tab
      // turns yellow, even though the first class's subclasses appear below.
      const bool marked = chosen && c["ClassID"].toInt64() == *chosen;
      o += "|&nbsp;&nbsp;" +
           classLink(c, "<font color=\"" + std::string(marked ? "yellow" : "#FFFFFF") + "\">" +
                            html::text(c["Class"]) + "</font>") +
           "&nbsp;&nbsp;|&nbsp;&nbsp;";
    }
  }
  o += "</font></td></tr>\n<tr><td bgcolor=\"#f2f8ff\">";
  // This test guards the branch below: value_or works out its fallback even when a class is
  // chosen, so front() is called either way and needs at least one class.
  if (set.classes.empty()) {
    o += "还没有任何类别";
  } else {
    // Without a chosen class the default one's subclasses, linked under its key.
    const long long shown = chosen.value_or(set.classes.front()["ClassID"].toInt64());
    const auto subs = set.subclassesOf(shown);
    if (subs.empty()) o += "还没有任何类别";
    for (const db::Row* s : subs) o += subclassLink(std::to_string(shown), *s) + "&nbsp;&nbsp;";
  }
  o += "</td></tr>\n</table>\n<br>\n";
  return o;
}

std::string newestBody(runtime::PageContext& ctx, Folder folder, std::optional<long long> chosen) {
  // An article whose subclass has gone is not among the newest.
  std::string sql =
      "SELECT a.ArticleID, a.title, a.UpdateTime, a.hits, a.ClassID, a.SubClassID, a.IsImg, s.SubClass"
      " FROM OA_Infor_Article a JOIN OA_Infor_SubClass s ON s.SubClassID = a.SubClassID";
  std::vector<Value> params;
  // Clause and value are added together to keep placeholders and parameters in step: class 3 gives
  // one placeholder and {3}, no class gives neither.
  if (chosen) {
    sql += " WHERE a.ClassID = ?";
    params.emplace_back(*chosen);
  }
  sql += " ORDER BY a.ArticleID DESC LIMIT 10";
  const db::Recordset rows = ctx.db().query(sql, params);
  if (rows.eof()) return "没有或没有找到任何资讯 ";
  std::string o;
  for (const auto& a : rows) {
    // The bracketed link takes the keys from the article itself, because without a chosen class
    // the list can mix articles of several classes.
    o += std::string(kBullet) + "[<a href=\"" +
         html::attr("index.asp?classid=" + a["ClassID"].toText() + "&SubClassID=" + a["SubClassID"].toText()) +
         "\">" + html::text(a["SubClass"]) + "</a>] " + articleLinkStart(a, "title") + html::text(a["title"]);
    // The article link is still open here, so the staff folder's picture mark becomes part of the
    // clickable text; the closing tag follows below.
    if (folder == Folder::Staff) {
      o += "&nbsp;";
      if (a["IsImg"].toText() == "1") o += "【图】";
    }
    o += "</a> (" + listDate(a["UpdateTime"], ctx.now()) + ",<font color=\"green\">" +
         std::to_string(a["hits"].isBlank() ? 0 : a["hits"].toInt64()) + "</font>)<br>\n";
  }
  return o;
}

std::string guideBody(const ClassSet& set) {
  if (set.classes.empty()) return "没有任何分类";
  std::string o;
  for (const db::Row& c : set.classes) {
    o += classLink(c, "<b>" + html::text(c["Class"]) + "</b>") + "<br>&nbsp;&nbsp;&nbsp;&nbsp;";
    for (const db::Row* s : set.subclassesOf(c["ClassID"].toInt64()))
      o += subclassLink(std::to_string(c["ClassID"].toInt64()), *s) + "&nbsp;&nbsp;";
    o += "<br><br>\n";
  }
  return o;
}

}  // namespace

void HomePage::I_init(runtime::PageContext& ctx) {
  startup(ctx, folder_);
  const std::optional<long long> chosen = optionalKey(ctx.request["classid"]);
  const ClassSet set = loadClasses(ctx.db());

  auto& out = ctx.response;
  out.write(kHead);
  out.write(tabBar(set, chosen));
  // Separate statements fix the order of the two boxes' reads, which the operands of one long
  // concatenation would leave open.
  const std::string hot = box("近期热门资讯", hotBoxBody(ctx, HotStyle::Home));
  const std::string newest = box("最新资讯", newestBody(ctx, folder_, chosen));
  out.write("<table width=\"100%\" align=\"center\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n<tr>"
            "<td width=\"27%\" valign=\"top\">" + hot + "</td><td width=\"2%\">&nbsp;</td>"
            "<td width=\"71%\" valign=\"top\">" + newest + "<br>\n" + box("类别分类导航", guideBody(set)) +
            "</td></tr>\n</table>\n</body>\n</html>\n");
}

}  // namespace lumora::information::reader
