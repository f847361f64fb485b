// The 25 most read topics of all boards, or of the board the request
// names (never the remembered one).
#include "forum/rankings/pages.h"

#include "forum/forum_frame.h"
#include "forum/posts.h"
#include "forum/topic_table.h"

namespace lumora::forum::rankings {

// Runs straight through: start-up, page frame, an optional board filter, one query, then the empty
// box or the topic table. A board number in the request has three effects: it adds the new-topic
// button, narrows the query and is handed to the table.
void PQForumhot::I_init(runtime::PageContext& ctx) {
  startUp(ctx);
  auto& out = ctx.response;
  const std::string board = ctx.request["typeno"].toText();
  out.write(head({.title = "BBS论坛-热门主题", .noCache = false}));
  out.write(heading("BBS论坛"));
  std::string before = "<td width=\"200\" align=\"left\" valign=\"top\"><font face=\"tahoma,verdana,\"><b>BBS论坛 "
                       "&gt; 热门主题</b></font></td>";
  if (!board.empty()) before += "<td align=\"center\" valign=\"top\">" + newTopicButton("TypeNo", board) + "</td>";
  out.write(navigation("760", before));

  std::string sql = "SELECT " + std::string(kTopicColumns) +
                    " FROM OA_ForumDetail d LEFT JOIN ZQ_UserInfor u ON u.UserName = d.UserName"
                    " WHERE d.fdreplylevel = 0";
  std::vector<Value> params;
  if (!board.empty()) {
    sql += " AND d.fdtypeno = ?";
    // Pushed together with its "?" in the text above, so the marks and the values stay equal in
    // number.
    params.push_back(requireWhole(Value(board)));
  }
  std::vector<db::Row> rows;
  // Equal read counts fall back to fdid, which keeps the cut at 25 stable between loads.
  for (const db::Row& r : ctx.db().query(sql + " ORDER BY d.fdhittime DESC, d.fdid LIMIT 25", params))
    rows.push_back(r);
  if (rows.empty())
    out.write(emptyBox(kNoTopics));
  else
    out.write(topicTable(ctx.db(), rows, {.board = board}));
  out.write(foot());
}

}  // namespace lumora::forum::rankings
