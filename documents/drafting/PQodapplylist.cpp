// The author's list at its second address, with the delete link on every row.
#include "documents/drafting/author_list.h"
#include "documents/drafting/pages.h"

namespace lumora::documents::drafting {

void PQodapplylist::I_init(runtime::PageContext& ctx) {
  writeAuthorList(ctx, AuthorListBody::Apply, "PQodapplylist");
}

}  // namespace lumora::documents::drafting
