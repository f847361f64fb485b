// A user's photo or signature from the database.
#include "core/users/user_picture.h"

#include "runtime/files/picture_type.h"
#include "runtime/frame/startup.h"

namespace lumora::core::users {

void streamUserPicture(runtime::PageContext& ctx, std::string_view table, std::string_view column) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  auto& out = ctx.response;
  out.setExpires(0);
  out.setBuffer(true);
  out.clear();
  out.addHeader("X-Content-Type-Options", "nosniff");
  const db::Recordset rs = ctx.db().query(
      "SELECT " + std::string(column) + " FROM " + std::string(table) + " WHERE UserName = ?",
      {ctx.request["UserName"]});
  const Value bytes = rs.eof() ? Value() : rs[column];
  if (bytes.kind() != Value::Kind::Bytes && !bytes.isText()) {
    out.setStatus(404);
    return;
  }
  const std::string& data = bytes.kind() == Value::Kind::Bytes ? bytes.rawBytes() : bytes.text();
  const std::string_view type = runtime::pictureType(data);
  if (type.empty()) {
    out.setContentType("application/octet-stream");
    out.addHeader("Content-Disposition", "attachment");
  } else {
    out.setContentType(std::string(type));
  }
  out.binaryWrite(data);
}

}  // namespace lumora::core::users
