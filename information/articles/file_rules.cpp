// The file listings of the information articles.
#include "information/articles/file_rules.h"

#include "runtime/files/own_pictures.h"

namespace lumora::information::articles {
namespace {

// Open when one of the rows belongs to an article that exists; rows whose
// article has gone open nothing.
runtime::FileAnswer ofExistingArticle(runtime::PageContext&, const std::vector<runtime::FileRow>& rows) {
  for (const auto& row : rows)
    if (!row[0].isNull()) return runtime::FileAnswer::Open;
  return runtime::FileAnswer::Closed;
}

}  // namespace

void registerFileListings(runtime::PageRegistry& pages) {
  pages.addFileListing("information.attachments",
                       {"OA_Infor_Attachments t LEFT JOIN OA_Infor_Article a ON a.ArticleID = t.InforID",
                        "t.FileName", {"a.ArticleID"}, "", ofExistingArticle});
  pages.addFileListing("information.pictures",
                       runtime::pictureListing(runtime::kArticlePictures, [](runtime::PageContext&) {
                         return runtime::PictureReaders{runtime::PictureReaders::Reach::Everyone};
                       }));
}

}  // namespace lumora::information::articles
