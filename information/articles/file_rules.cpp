// The file rules of the information articles.
#include "information/articles/file_rules.h"

#include "runtime/frame/startup.h"

namespace lumora::information::articles {
namespace {

// `sql` gives, for each row listing the name, the key of its article when
// the article exists (Null otherwise).
runtime::FileAnswer answer(runtime::PageContext& ctx, std::string_view sql, std::string_view storedName) {
  if (!ctx.conn) runtime::openPageConnection(ctx);
  const db::Recordset rows = ctx.db().query(sql, {std::string(storedName)});
  if (rows.eof()) return runtime::FileAnswer::NotListed;
  for (const auto& row : rows)
    if (!row[0].isNull()) return runtime::FileAnswer::Open;
  return runtime::FileAnswer::Closed;  // listed only by rows whose article has gone
}

}  // namespace

runtime::FileAnswer attachmentRule(runtime::PageContext& ctx, std::string_view storedName) {
  return answer(ctx,
                "SELECT a.ArticleID FROM OA_Infor_Attachments t"
                " LEFT JOIN OA_Infor_Article a ON a.ArticleID = t.InforID WHERE t.FileName = ?",
                storedName);
}

runtime::FileAnswer pictureRule(runtime::PageContext& ctx, std::string_view storedName) {
  return answer(ctx,
                "SELECT a.ArticleID FROM OA_Infor_Picture p"
                " LEFT JOIN OA_Infor_Article a ON a.ArticleID = p.ArticleID WHERE p.FileName = ?",
                storedName);
}

}  // namespace lumora::information::articles
