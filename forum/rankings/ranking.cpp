// The cross-board rankings: the first 25 topics of all boards by one
// column, with their board's name. Ties come in key order.
#include "forum/rankings/ranking.h"

#include "forum/posts.h"
#include "forum/topic_table.h"

namespace lumora::forum::rankings {

void writeRanking(runtime::PageContext& ctx, const Ranking& r) {
  startUp(ctx);
  auto& out = ctx.response;
  out.write(head({.title = std::string(r.title)}));
  out.write(heading(r.title, r.blanks));
  out.write(navigation("97%", "<td>" + searchBox() + "</td>"));
  out.write("<table width=\"97%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\">" + functionBar() + "</table>\n");
  std::vector<db::Row> rows;
  for (const db::Row& row : ctx.db().query(
           "SELECT " + std::string(kTopicColumns) + ", b.fdforumname FROM OA_ForumDetail d"
           " LEFT JOIN ZQ_UserInfor u ON u.UserName = d.UserName LEFT JOIN OA_forumtype b ON b.fdTypeNo = d.fdtypeno"
           " WHERE d.fdreplylevel = 0 ORDER BY " + std::string(r.column) + " DESC, d.fdid LIMIT 25"))
    rows.push_back(row);
  if (rows.empty())
    out.write(emptyBox(kNoTopics));
  else
    out.write(topicTable(ctx.db(), rows, {.board = "", .boardColumn = BoardColumn::Yes}));
  out.write(foot());
}

}  // namespace lumora::forum::rankings
