// Paging of the official-document administration lists: the runtime's
// administration-list footer, with the pictures beside the pages.
#include "documents/list_paging.h"

#include "runtime/output/list_footer.h"

namespace lumora::documents {

void writeListFooter(runtime::PageContext& ctx, const ListPage& page, std::string_view addButton) {
  runtime::writeListFooter(ctx, page, addButton);
}

}  // namespace lumora::documents
