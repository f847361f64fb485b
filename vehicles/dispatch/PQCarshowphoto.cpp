// A vehicle's photo from the register, for a signed-in user: sent as the
// picture type its bytes show, or as a download when they show none.
#include "platform/value/vb.h"
#include "runtime/files/picture_type.h"
#include "runtime/frame/startup.h"
#include "vehicles/dispatch/pages.h"
#include "vehicles/vehicle_record.h"
#include "platform/value/whole.h"

namespace lumora::vehicles::dispatch {

void PQCarshowphoto::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  auto& out = ctx.response;
  out.setExpires(0);
  out.setBuffer(true);
  out.clear();
  // A key that is no whole number names no vehicle.
  const std::optional<long long> key = whole::read(ctx.request["OAID"].toText(), whole::kSigned);
  db::Recordset rs;
  if (key) rs = ctx.db().query("SELECT CarPicture FROM OA_Car WHERE OAID = ?", {Value(*key)});
  const bool none = !key || rs.eof() || rs["CarPicture"].isNull();
  runtime::sendStoredPicture(out, none ? Bytes() : rs.getChunk("CarPicture", kMaxPhotoBytes));
}

}  // namespace lumora::vehicles::dispatch
