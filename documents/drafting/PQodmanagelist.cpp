// The author's own documents with their flow state and the search bar.
#include "documents/drafting/author_list.h"
#include "documents/drafting/pages.h"

namespace lumora::documents::drafting {

void PQodmanagelist::I_init(runtime::PageContext& ctx) {
  writeAuthorList(ctx, AuthorListBody::Manage, "PQodmanagelist");
}

}  // namespace lumora::documents::drafting
