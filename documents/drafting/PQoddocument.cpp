// The archive desk: the author's documents whose flow has ended and that
// are not filed yet, with the archiving frame and the delete.
#include "documents/drafting/author_list.h"
#include "documents/drafting/pages.h"

namespace lumora::documents::drafting {

void PQoddocument::I_init(runtime::PageContext& ctx) {
  writeAuthorList(ctx, AuthorListBody::Archive, "PQoddocument");
}

}  // namespace lumora::documents::drafting
