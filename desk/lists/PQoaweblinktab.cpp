// The dialog that holds the web link editor; the framed editor checks the session.
#include "desk/lists/pages.h"

#include "desk/inline_list.h"

namespace lumora::desk::lists {

void PQoaweblinktab::I_init(runtime::PageContext& ctx) {
  writeListFramePage(ctx, "超级链接维护", "OA_WebLinkedit.asp");
}

}  // namespace lumora::desk::lists
