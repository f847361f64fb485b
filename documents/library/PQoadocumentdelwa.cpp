// The wait notice that sends the browser on to the document delete.
#include "documents/library/pages.h"
#include "runtime/frame/deletes/delete_box.h"

namespace lumora::documents::library {

void PQoadocumentdelwa::I_init(runtime::PageContext& ctx) {
  runtime::writeWaitPage(ctx, "OA_DocumentDel.asp", "OAID", runtime::WaitLine::Going);
}

}  // namespace lumora::documents::library
