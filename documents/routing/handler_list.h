// The handler list a work point stores (accounts joined by "*"), made from
// the work-point form's selection by the runtime's record flow.
#pragma once

#include "runtime/flows/record_flow.h"

namespace lumora::documents::routing {

using runtime::record_flow::handlerListOfSelection;

}  // namespace lumora::documents::routing
