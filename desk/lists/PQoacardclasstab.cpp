// The dialog that holds the card class editor; the framed editor checks the session.
#include "desk/lists/pages.h"

#include "desk/inline_list.h"

namespace lumora::desk::lists {

void PQoacardclasstab::I_init(runtime::PageContext& ctx) {
  writeListFramePage(ctx, "名片夹类别", "OA_CardClassEdit.asp");
}

}  // namespace lumora::desk::lists
