// The search results: topics of all boards by keyword, author name or
// account and age, 20 to a page. Keywords match themselves, and every
// condition travels on through the page bar.
#include "forum/rankings/pages.h"


#include "forum/forum_frame.h"
#include "forum/posts.h"
#include "forum/topic_table.h"
#include "runtime/access/accounts.h"
#include "runtime/text/html.h"

namespace lumora::forum::rankings {
namespace {

constexpr long long kPageSize = 20;

std::string hiddenWithId(std::string_view name, std::string_view value) {
  return "<input type=\"hidden\" name=\"" + std::string(name) + "\" id=\"" + std::string(name) + "\" value=\"" +
         html::attr(value) + "\">\n";
}

}  // namespace

void PQForsearchresult::I_init(runtime::PageContext& ctx) {
  startUp(ctx);
  auto& out = ctx.response;
  const auto& rq = ctx.request;
  out.write(head({.title = "BBS论坛-搜索结果", .afterSheets = pageBarScript()}));
  out.write(heading("BBS论坛"));
  out.write(navigation("760", "<td width=\"200\" align=\"left\" valign=\"top\"><font face=\"tahoma,verdana,\"><b>"
                              "BBS论坛 &gt; 搜索结果</b></font></td>"));
  out.write("<form name=\"frmList\" method=\"post\" action=\"Search_Result.asp\" style=\"margin:0\">\n");

  const std::string askedField = rq["order_field"].toText();
  const std::string days = rq["fromdays"].toText(), subject = rq["Subject"].toText();
  const std::string author = rq["Author"].toText(), exact = rq["exactname"].toText();
  const std::string account = rq["UserID"].toText();
  const auto key = sortColumn(askedField);
  const std::string field = key ? askedField : "fddate";
  const std::string_view column = key.value_or("d.fddate");
  const bool descending = iequals(rq["order_method"].toText(), "desc");
  const std::string carried = descending ? "desc" : "";

  const std::string join = " LEFT JOIN ZQ_UserInfor u ON u.UserName = d.UserName";
  std::string where = " WHERE d.fdreplylevel = 0";
  std::vector<Value> params;
  if (!days.empty()) {
    where += " AND d.fddate >= ?";
    params.push_back(Value(ageBoundary(ctx.now(), requireWhole(Value(days)))));
  }
  if (!subject.empty()) {
    where += " AND d.fdsubject LIKE ? ESCAPE '\\'";
    params.push_back("%" + like::literal(subject) + "%");
  }
  if (!account.empty()) {
    where += " AND " + runtime::accountIsSql("d.UserName");
    params.push_back(account);
  }
  // An author is searched among the staff first, so that only their posts
  // are read (account names are unique: a post has one author row).
  if (!author.empty()) {
    if (exact == "yes") {
      where += " AND d.UserName IN (SELECT UserName FROM ZQ_UserInfor WHERE TureName = ?)";
      params.push_back(author);
    } else {
      where += " AND d.UserName IN (SELECT UserName FROM ZQ_UserInfor WHERE TureName LIKE ? ESCAPE '\\')";
      params.push_back("%" + like::literal(author) + "%");
    }
  }
  const long long total = ctx.db().scalar("SELECT COUNT(*) FROM OA_ForumDetail d" + where, params).toInt64();
  out.write("<div align=\"center\">\n");
  if (total == 0) {
    out.write(emptyBox(kNoTopics));
  } else {
    const PagePosition pos = positionOf(rq["CurrentPage"], rq["WhatPage"], total, kPageSize);
    const auto enc = [](const std::string& v) { return html::attr(url::param(v)); };
    const std::string linkBase = "Search_Result.asp?UserID=" + enc(account) + "&amp;order_field=" + enc(field) +
                                 "&amp;order_method=" + carried + "&amp;fromdays=" + enc(days) + "&amp;Author=" +
                                 enc(author) + "&amp;exactname=" + enc(exact) + "&amp;Subject=" + enc(subject) + "&amp;";
    out.write(hiddenWithId("Subject", subject) + hiddenWithId("Author", author) + hiddenWithId("exactname", exact) +
              hiddenWithId("order_field", field) + hiddenWithId("order_method", carried) +
              hiddenWithId("fromdays", days) + hiddenWithId("UserID", account) +
              hiddenWithId("nRecordCount", std::to_string(total)) + hiddenWithId("CurrentPage", "1") +
              hiddenWithId("WhatPage", "Go"));
    out.write(pageBar(pos, Bar::Top, linkBase));
    std::vector<Value> pageParams = params;
    pageParams.push_back(Value(kPageSize));
    pageParams.push_back(Value(pos.offset));
    const std::string direction = descending ? " DESC" : " ASC";
    const std::string order = " ORDER BY " + std::string(column) + direction + ", d.fdid" + direction;
    // The page's keys are found first, joining the names only where the
    // order needs them, so a late page skips index entries and not joined
    // rows.
    const std::string page = "SELECT d.fdid FROM OA_ForumDetail d" +
                             (column == "u.TureName" ? join : std::string()) + where + order + " LIMIT ? OFFSET ?";
    std::vector<db::Row> rows;
    for (const db::Row& r : ctx.db().query("SELECT " + std::string(kTopicColumns) + " FROM OA_ForumDetail d" + join +
                                               " WHERE d.fdid IN (" + page + ")" + order,
                                           pageParams))
      rows.push_back(r);
    out.write(topicTable(ctx.db(), rows, {.board = ""}));
    out.write(pageBar(pos, Bar::Bottom, linkBase));
  }
  out.write("</div>\n</form>\n");
  out.write(foot());
}

}  // namespace lumora::forum::rankings
