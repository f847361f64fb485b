// Who may see an official document: its author, the handlers its work
// points name and those who hold a revision record of it.
#pragma once

#include <string_view>

#include "platform/db/db.h"
#include "platform/value/value.h"

namespace lumora::documents::drafting {

// Whether the account may see the document of this number.
bool maySeeDocument(db::Connection& conn, const Value& number, std::string_view account);

}  // namespace lumora::documents::drafting
