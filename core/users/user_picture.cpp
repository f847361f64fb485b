// A user's photo or signature from the database.
#include "core/users/user_picture.h"

#include "runtime/files/picture_type.h"
#include "runtime/frame/startup.h"

namespace lumora::core::users {

// Binds the request's UserName into one query and passes the stored bytes to sendStoredPicture, or
// an empty string when no row is found or the value is neither bytes nor text. Table and column
// become SQL text, so callers must pass the program's own names.
void streamUserPicture(runtime::PageContext& ctx, std::string_view table, std::string_view column) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  auto& out = ctx.response;
  out.setExpires(0);
  out.setBuffer(true);
  out.clear();
  const db::Recordset rs = ctx.db().query(
      "SELECT " + std::string(column) + " FROM " + std::string(table) + " WHERE UserName = ?",
      {ctx.request["UserName"]});
  const Value bytes = rs.eof() ? Value() : rs[column];
  runtime::sendStoredPicture(out, bytes.kind() == Value::Kind::Bytes ? bytes.rawBytes()
                                  : bytes.isText()                   ? bytes.text()
                                                                     : std::string());
}

}  // namespace lumora::core::users
