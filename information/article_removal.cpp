// Articles removed with their attachment rows and picture rows.
#include "information/article_removal.h"

#include "platform/db/db.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/own_pictures.h"

namespace lumora::information {

// Removes articles from the inside out: attachments, then pictures, then the articles themselves.
// The subselect in "owned" finds attachments through the article rows, so those rows must go last.
// The file names are collected before their rows vanish and travel through the caller to
// removeArticleFiles. "where" is used in each statement with the same params, so its marks must
// match them one for one.
RemovedArticles removeArticles(runtime::PageContext& ctx, std::string_view where,
                               const std::vector<Value>& params) {
  auto& db = ctx.db();
  const std::string owned = "(SELECT ArticleID FROM OA_Infor_Article WHERE " + std::string(where) + ")";
  RemovedArticles r;
  for (const auto& row :
       db.query("SELECT FileName FROM OA_Infor_Attachments WHERE InforID IN " + owned, params))
    r.files.push_back(row["FileName"].toText());
  db.execute("DELETE FROM OA_Infor_Attachments WHERE InforID IN " + owned, params);
  for (const auto& row : db.query("SELECT ArticleID FROM OA_Infor_Article WHERE " + std::string(where), params))
    for (std::string& name : runtime::dropPictures(ctx, row["ArticleID"], runtime::kArticlePictures.sources))
      r.files.push_back(std::move(name));
  r.articles = db.execute("DELETE FROM OA_Infor_Article WHERE " + std::string(where), params);
  return r;
}

void removeArticleFiles(runtime::PageContext& ctx, const std::vector<std::string>& files) {
  for (const std::string& name : files) {
    // A row whose stored name would leave the folder frees nothing there.
    runtime::guard(ctx, "deletefile", [&] {
      runtime::deletefile(ctx, Value(runtime::uploadPath(ctx, {name}).string()));
    });
  }
}

}  // namespace lumora::information
