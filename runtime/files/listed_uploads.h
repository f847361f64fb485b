// The stored names the records of a database list, for the backup, which
// saves every one of them, and the records that list a name it lacks.
#pragma once

#include <map>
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

// For each of `names`, the records that list it, as an administrator finds
// them by hand: a picture by the record that shows it and its picture row
// ("OA_MeetingReg OAID=5，OA_PictureFile Source=M"), an attachment by its
// row's table and name column with the values the listing's rule reads
// ("ZQ_EmailAttachments FileName=a.doc，EmailFrom=li"). Values from the rows
// are cut short and lose their control characters. A name no record lists
// is absent.
std::map<std::string, std::vector<std::string>> recordsListing(db::Connection& conn, const PageRegistry& pages,
                                                               const std::vector<std::string>& names);

}  // namespace lumora::runtime::files
