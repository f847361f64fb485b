// The stored names the records of a database list, for the backup, which
// saves every one of them.
#pragma once

#include <string>
#include <vector>

#include "platform/db/db.h"
#include "runtime/files/namespace.h"
#include "runtime/frame/page_registry.h"

namespace lumora::runtime::files {

// Every stored name that a record of the database lists, each once: the
// rows of every listing the modules register and the pictures' rows
// (OA_PictureFile), shown or not. A listing whose table the database does
// not have lists nothing.
std::vector<std::string> listedUploadNames(db::Connection& conn, const PageRegistry& pages);

}  // namespace lumora::runtime::files
