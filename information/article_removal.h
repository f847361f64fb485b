// The removal of articles together with what they own: their attachment
// rows and the records of the pictures their content shows. The class
// deletes and the multi-delete run it inside their transaction and remove
// the freed files once it has committed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"
#include "runtime/frame/page.h"

namespace lumora::information {

struct RemovedArticles {
  long long articles = 0;
  std::vector<std::string> files;  // stored names of the removed attachment rows
};

// Deletes the articles `where` selects (page SQL over OA_Infor_Article's own
// columns, '?' bound to `params`) with their attachment rows and picture
// records. Runs inside the caller's transaction; touches no file.
RemovedArticles removeArticles(runtime::PageContext& ctx, std::string_view where,
                               const std::vector<Value>& params);

// After the commit: removes the files from the upload folder (a file that
// is already gone is no error).
void removeArticleFiles(runtime::PageContext& ctx, const std::vector<std::string>& files);

}  // namespace lumora::information
