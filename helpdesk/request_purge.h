// The removal of help-desk requests with everything the help desk holds for
// them: the attachment rows and files of their processing records, the
// records, the work points of their flows, their own attachments and the
// requests. The request-type delete, the customer delete, the bulk delete
// of the query and the request delete of the own lists all remove requests
// this way.
#pragma once

#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/frame/page.h"

namespace lumora::helpdesk {

// The module mark of the help desk's rows in the shared attachment table.
inline constexpr std::string_view kModule = "QA";

// Which requests go: those filed under one of the types, those of one of
// the customers' accounts, or those of one of the numbers (accounts and
// numbers compared as the database compares text).
struct RequestSelection {
  enum class By { Types, Customers, Numbers };
  By by = By::Numbers;
  std::vector<Value> values;
};

struct PurgedRequests {
  long long requests = 0;          // request rows deleted
  std::vector<std::string> files;  // the stored names to remove once committed
};

// The items of a "*"-joined list of accounts or numbers as a delete takes
// them: empty items dropped, each item once (compared as the database compares text),
// in their first order.
std::vector<Value> distinctItems(std::string_view starList);

// Deletes the chosen requests and what belongs to them inside the caller's
// open transaction, with a fixed number of statements whatever the number
// of requests. Only attachment rows of the help desk are read and deleted:
// an official document with the same owner key keeps its rows.
PurgedRequests purgeRequests(runtime::PageContext& ctx, const RequestSelection& selection);

// Removes the stored files of a committed purge from the upload folder; a
// file already gone is passed by, a name that would leave the folder is not
// followed.
void removePurgedFiles(runtime::PageContext& ctx, const std::vector<std::string>& files);

}  // namespace lumora::helpdesk
