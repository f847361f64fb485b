// The handler list a work point stores (accounts joined by "*"), made from
// the work-point form's selection.
#pragma once

#include <string>
#include <string_view>

#include "platform/db/db.h"

namespace lumora::documents {

// The stored list of a selection: items joined by ";", each an account, a
// stored "*"-joined list sent back unchanged, or a department id followed
// by "#", which stands for the department's own users who hold one of its
// positions with the handler right. Only active accounts are kept, each
// once (in the letter case of its user record), in the order of the
// selection. A department id that is no whole number fails with the
// standard error.
std::string handlerListOfSelection(db::Connection& db, std::string_view selection);

}  // namespace lumora::documents
