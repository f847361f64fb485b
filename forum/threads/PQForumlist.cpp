// The topics of one board, 20 to a page: sorted by a column the form
// offers, limited by age, with the moderator line and the quick jump.
#include "forum/threads/pages.h"

#include <array>

#include "forum/forum_frame.h"
#include "forum/posts.h"
#include "forum/topic_table.h"
#include "runtime/text/html.h"

namespace lumora::forum::threads {
namespace {

// Turns the request's board, sort, age limit and page into one page of topics. settleBoard fixes
// the board first, and the forms, the moderator line and the queries all work from its result. One
// WHERE text with one parameter list serves both the count and the page query, which keeps the
// total and the rows in step. The sort and age choices are carried on in the hidden fields of
// frmList and in the page bar's links, so a new filter has to be added to both.
constexpr long long kPageSize = 20;

// The scripts find their elements by name: searchform and subject are written by I_init,
// sel_ForumType by quickJump. The blank first entry of the quick jump has an empty value and leads
// nowhere.
constexpr std::string_view kScripts = R"HTML(<script language="javascript">
function check() {
  if (document.searchform.subject.value == "") {
    alert("查询时关键字栏不能为空！");
    document.searchform.subject.focus();
    return false;
  }
  return true;
}
function ForumType_Change() {
  var s = document.getElementById("sel_ForumType");
  var to = s.options[s.selectedIndex].value;
  if (to != "") window.location.href = to;
}
</script>
)HTML";

// Value and text go in unescaped; the callers here pass only literals from their own tables.
std::string option(std::string_view value, std::string_view text, bool selected) {
  return "<option value=\"" + std::string(value) + "\"" + (selected ? " selected" : "") + ">" + std::string(text) +
         "</option>";
}

std::string displaySelection(const std::string& board, const std::string& field, const std::string& method,
                             const std::string& days) {
  std::string s = "<form name=\"form1\" method=\"post\" action=\"List.asp\" style=\"margin:0\">" +
                  hidden("typeno", board) + "<p align=\"left\"><b>主题显示选择：</b><select name=\"order_field\">";
  constexpr std::array<std::pair<std::string_view, std::string_view>, 4> fields = {
      {{"fdDate", "按发表日期"}, {"turename", "按作者"}, {"fdHitTime", "按点击数"}, {"fdReplyCount", "按回复数"}}};
  // The first option is marked every time, and a later match is marked as well; a browser shows
  // the last one marked. For "fdHitTime" both fdDate and fdHitTime carry selected and 按点击数 is
  // shown, while an unknown field leaves 按发表日期. The order and age boxes below work the same way.
  for (std::size_t i = 0; i < fields.size(); ++i)
    s += option(fields[i].first, fields[i].second, i == 0 || field == fields[i].first);
  s += "</select><select name=\"order_method\">" + option("desc", "降序排列", true) +
       option("asc", "升序排列", method == "asc") + "</select><select name=\"fromdays\">";
  constexpr std::array<std::pair<std::string_view, std::string_view>, 12> ages = {
      {{"1000", "显示全部文章"},
       {"1", "显示昨天起的文章"},
       {"2", "显示2天来的文章"},
       {"5", "显示5天来的文章"},
       {"10", "显示10天来的文章"},
       {"20", "显示20天来的文章"},
       {"30", "显示30天来的文章"},
       {"45", "显示45天来的文章"},
       {"60", "显示60天来的文章"},
       {"75", "显示75天来的文章"},
       {"100", "显示100天来的文章"},
       {"365", "显示一年来的文章"}}};
  for (std::size_t i = 0; i < ages.size(); ++i) s += option(ages[i].first, ages[i].second, i == 0 || days == ages[i].first);
  s += "</select> <input type=\"submit\" value=\" 查 看 \" class=\"buttons02\"></p></form>";
  return s;
}

// Reads all boards once and walks that result again for each category, which saves a query per
// category. Choosing a category goes to the forum home, choosing a board to its list.
std::string quickJump(db::Connection& db) {
  std::string s = "<hr>快速跳转 <select name=\"sel_ForumType\" id=\"sel_ForumType\" onchange=\"ForumType_Change()\">"
                  "<option value=\"\"></option>";
  const auto boards = db.query("SELECT fdTypeNo, ParentID, fdforumname FROM OA_forumtype ORDER BY fdTypeNo");
  for (const db::Row& c :
       db.query("SELECT ClassID, class AS Class FROM OA_ForumTypeParent ORDER BY OrderNumber, ClassID")) {
    s += "<option value=\"luntan.asp\">" + html::text(c["Class"]) + "</option>";
    for (const db::Row& b : boards) {
      // Keys are compared as text. A board whose parent is null or matches no category is not
      // offered at all.
      if (b["ParentID"].isNull() || b["ParentID"].toText() != c["ClassID"].toText()) continue;
      // url::param guards the single values, then html::attr covers the finished address and turns
      // its & into an entity. Swapping the two would break names that contain & or quotes.
      s += "<option value=\"" +
           html::attr("List.asp?TypeNo=" + url::param(b["fdTypeNo"]) + "&fdforumname=" + url::param(b["fdforumname"])) +
           "\">&nbsp; " + html::text(b["fdforumname"]) + "</option>";
    }
  }
  return s + "</select>\n";
}

}  // namespace

void PQForumlist::I_init(runtime::PageContext& ctx) {
  startUp(ctx);
  const Board board = settleBoard(ctx, Remember::NumberAndName);
  const std::string askedField = ctx.request["order_field"].toText();
  const std::string askedMethod = ctx.request["order_method"].toText();
  const std::string days = ctx.request["fromdays"].toText();
  auto& out = ctx.response;

  out.write(head({.title = "BBS论坛", .afterSheets = std::string(kScripts) + pageBarScript()}));
  out.write(boardHeading(board.name));
  std::string before =
      "<td align=\"center\" valign=\"top\"><form name=\"searchform\" method=\"get\" action=\"search_result.asp\" "
      "onsubmit=\"return check()\" style=\"margin:0\">主题关键字：<input type=\"text\" name=\"subject\" size=\"20\">"
      "&nbsp;&nbsp;<input type=\"submit\" name=\"submit1\" value=\" 查 询 \" class=\"buttons02\"></form></td>";
  if (!board.number.empty())
    before += "<td align=\"center\" valign=\"top\">" + newTopicButton("TypeNo", board.number) + "</td>";
  out.write(navigation("760", before));

  // The whole number is what the queries bind; the text in board.number stays in use for links and
  // hidden fields.
  const long long boardNo = requireWhole(Value(board.number));
  // The inner join gives no row when the board has no moderator or names an account that does not
  // exist, so both cases show 暂缺.
  const auto moderator = ctx.db().query(
      "SELECT u.TureName AS turename, u.UserName FROM OA_forumtype t"
      " INNER JOIN ZQ_UserInfor u ON u.UserName = t.fdbanzhu WHERE t.fdTypeNo = ?",
      {boardNo});
  std::string moderatorLine = " 本版版主：";
  if (moderator.eof()) {
    moderatorLine += "<font color=\"red\">暂缺</font> ";
  } else {
    moderatorLine += html::text(moderator["turename"]) + " |<a href=\"../PeopleInforDis.asp?UserName=" +
                     html::attr(url::param(moderator["UserName"])) + "\">版主信箱</a>";
  }
  moderatorLine += "　";
  out.write("<table width=\"760\" cellpadding=\"2\"><tr><td>" +
            displaySelection(board.number, askedField, askedMethod, days) +
            "</td><td align=\"right\" nowrap valign=\"bottom\">" + moderatorLine + "</td></tr></table>\n");
  // This form stays open around both page bars and the table and is closed after the branch, so it
  // is also balanced when there are no topics.
  out.write("<form name=\"frmList\" method=\"post\" action=\"list.asp\" style=\"margin:0\">\n");

  // Only the column that sortColumn returns reaches the SQL, never the request's text. When it
  // returns none, field and column fall back together, so the links carry the sort that was really
  // used.
  const auto key = sortColumn(askedField);
  const std::string field = key ? askedField : "fddate";
  const std::string_view column = key.value_or("d.fddate");
  // Anything but an exact "asc" becomes "desc", which is why method can be joined into SQL and
  // links as it is.
  const std::string method = askedMethod == "asc" ? "asc" : "desc";

  // The count needs no names: it reads the board's index alone.
  const std::string join = " LEFT JOIN ZQ_UserInfor u ON u.UserName = d.UserName";
  std::string where = " WHERE d.fdtypeno = ? AND d.fdreplylevel = 0";
  std::vector<Value> params = {boardNo};
  if (!days.empty()) {
    where += " AND d.fddate >= ?";
    // The boundary is worked out once and shared through params, so the count and the page measure
    // age from the same moment. An empty fromdays sets no limit.
    params.push_back(Value(ageBoundary(ctx.now(), requireWhole(Value(days)))));
  }
  // Counted anew on each request. With zero topics the paging code below is not entered, so
  // positionOf is not called with an empty total.
  const long long total = ctx.db().scalar("SELECT COUNT(*) FROM OA_ForumDetail d" + where, params).toInt64();
  if (total == 0) {
    out.write(emptyBox(kNoTopics));
  } else {
    const PagePosition pos = positionOf(ctx.request["CurrentPage"], ctx.request["WhatPage"], total, kPageSize);
    // This goes into markup as it stands, hence the written-out &amp;. The one at the end leaves
    // the address open for a further parameter.
    const std::string linkBase = "List.asp?typeno=" + html::attr(url::param(board.number)) + "&amp;order_field=" +
                                 html::attr(url::param(field)) + "&amp;order_method=" + method +
                                 "&amp;fromdays=" + html::attr(url::param(days)) + "&amp;";
    // A submit of frmList sends the sort, the age and the board again, together with the two
    // fields that positionOf reads. nRecordCount is not read back in this method.
    out.write(hidden("order_field", field) + hidden("order_method", method) + hidden("fromdays", days) +
              hidden("typeno", board.number) + hidden("nRecordCount", std::to_string(total)) +
              hidden("CurrentPage", "1") + hidden("WhatPage", "Go"));
    out.write(pageBar(pos, Bar::Top, linkBase));
    // The values must follow the order of the marks: board, age boundary if there is one, limit,
    // offset. A limit of 20 with an offset of 40 gives the 41st to 60th topics.
    std::vector<Value> pageParams = params;
    pageParams.push_back(Value(kPageSize));
    pageParams.push_back(Value(pos.offset));
    // The page's keys come from the board's index alone; only the author
    // sort needs the names to find them.
    const std::string order = " ORDER BY " + std::string(column) + " " + method + ", d.fdid " + method;
    // The order text is needed twice: the inner query uses it to pick the page, the outer one to
    // sort it, since IN keeps no order. Its fdid part settles ties, without which a topic could
    // appear on two pages or on none. The left join keeps topics whose author has no account row,
    // in agreement with the count.
    const std::string keys = "SELECT d.fdid FROM OA_ForumDetail d" + (column == "u.TureName" ? join : std::string()) +
                             where + order + " LIMIT ? OFFSET ?";
    std::vector<db::Row> rows;
    for (const db::Row& r : ctx.db().query("SELECT " + std::string(kTopicColumns) + " FROM OA_ForumDetail d" + join +
                                               " WHERE d.fdid IN (" + keys + ")" + order,
                                           pageParams))
      rows.push_back(r);
    out.write(topicTable(ctx.db(), rows, {.board = board.number}));
    out.write(pageBar(pos, Bar::Bottom, linkBase));
  }
  out.write("</form>\n");
  out.write(quickJump(ctx.db()));
  out.write(foot());
}

}  // namespace lumora::forum::threads
