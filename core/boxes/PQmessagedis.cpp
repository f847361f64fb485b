// The box's body table with an empty message cell.
#include "core/boxes/pages.h"

#include "runtime/frame/boxes.h"

namespace lumora::core::boxes {

void PQmessagedis::I_init(runtime::PageContext& ctx) { runtime::writeMessageBoxBody(ctx); }

}  // namespace lumora::core::boxes
