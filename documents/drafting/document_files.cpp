// Attachment rows of official documents.
#include "documents/drafting/document_files.h"

namespace lumora::documents {

// Lists one owner's attachment rows and builds stored file names; OAID breaks ties, so rows with
// equal serial numbers keep a steady order.
db::Recordset documentFiles(db::Connection& conn, const Value& owner, std::string_view letter) {
  return conn.query(
      "SELECT OAID, FileName, FileTitle, SerialNumber FROM OA_XingWenAttach"
      " WHERE Module = ? AND XingWenID = ? AND SendOrAccept = ?"
      " ORDER BY SerialNumber, OAID",
      {std::string(kDocumentModule), owner, std::string(letter)});
}

// The point is written even without an extension: owner 12, "S", 3 and "" give "12-S-3.".
std::string storedFileName(const Value& owner, std::string_view letter, long long serial,
                           std::string_view extension) {
  return std::to_string(owner.toInt64()) + "-" + std::string(letter) + "-" + std::to_string(serial) + "." +
         std::string(extension);
}

}  // namespace lumora::documents
