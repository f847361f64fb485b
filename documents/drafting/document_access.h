// Who may see an official document: its author, the handlers its work
// points name and those who hold a revision record of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"

namespace lumora::documents::drafting {

// Whether the account may see the document of this number.
bool maySeeDocument(db::Connection& conn, const Value& number, std::string_view account);

// The same rule as an SQL condition over the document number `numberSql`
// (a column of the query), with its values appended to params.
std::string seesDocumentSql(db::Connection& conn, std::string_view numberSql, std::string_view account,
                            std::vector<Value>& params);

}  // namespace lumora::documents::drafting
