// The attachment rows of official documents in OA_XingWenAttach, which the
// help desk shares: the module mark the rows of documents carry, the
// serial number and the stored name of a new file. The drafting save, the
// views and the delete use them.
#pragma once

#include <string>
#include <string_view>

#include "platform/db/db.h"
#include "platform/value/value.h"

namespace lumora::documents {

// The Module value of every row that belongs to a document ("S") or to a
// handler's revision record of one ("A").
inline constexpr std::string_view kDocumentModule = "OD";

// The document's own files ("S") or a revision record's ("A"): OAID,
// FileName, FileTitle, SerialNumber, in ascending serial number.
db::Recordset documentFiles(db::Connection& conn, const Value& owner, std::string_view letter);

// "12-S-3.DOC": the owner key, the letter, the serial number and the sent
// extension as sent (empty when the sent name had no point).
std::string storedFileName(const Value& owner, std::string_view letter, long long serial,
                           std::string_view extension);

}  // namespace lumora::documents
