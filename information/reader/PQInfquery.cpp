// The search box as a page of its own: the folder's start-up, then the box.
#include "information/reader/pages.h"
#include "information/reader/search_box.h"

namespace lumora::information::reader {

void SearchBoxPage::I_init(runtime::PageContext& ctx) {
  startup(ctx, folder_);
  writeSearchBox(ctx, loadClasses(ctx.db()), "I_init");
}

}  // namespace lumora::information::reader
