// The pop-up that changes a store room: both its name and its keeper are
// written from the form; a room that has gone is said so, never added.
#include "materials/rooms/pages.h"

#include "materials/popup_result.h"
#include "materials/rooms/room_form.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::materials::rooms {
namespace {

// Opens and saves the edit pop-up at one address. The room is read by its key before anything else
// is decided, so a request with no usable key, or with the key of a deleted room, ends with this
// text. Otherwise the save marker chooses between the update and the form, which is filled from
// the row read.
constexpr std::string_view kGone = "对不起，您要修改的库房已经不存在。";

}  // namespace

void PQMatmaterialstor4::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQgetsysI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKFIN10")) runtime::endPage();
  auto& out = ctx.response;
  out.write(roomFormHead(RoomForm::Edit));
  const std::optional<long long> id = ctx.request.number("CSID");
  const db::Recordset rs =
      id ? ctx.db().query("SELECT r.CSID, r.StoreRoom, r.HandleMan, u.TureName FROM CS_MaterialRoom r"
                          " LEFT JOIN ZQ_UserInfor u ON u.UserName = r.HandleMan WHERE r.CSID = ?",
                          {*id})
         : db::Recordset();
  // The missing key is tested first, so the empty Recordset is not asked. The uses of *id below
  // rely on endPage not returning from here.
  if (!id || rs.eof()) {
    writePopupSaved(ctx, kGone);
    runtime::endPage();
  }
  if (ctx.request["save"].toText() == "MaterialStoreRoomEdit") {
    if (const std::optional<RoomPost> room = postedRoom(ctx)) {
      // The room can be deleted between the query above and this update. The update then touches
      // no row, and the user reads kGone instead of a success message.
      const bool saved = ctx.db().execute("UPDATE CS_MaterialRoom SET StoreRoom = ?, HandleMan = ? WHERE CSID = ?",
                                          {room->name, room->keeper, *id}) > 0;
      writePopupSaved(ctx, saved ? std::string_view("修改库房成功") : kGone);
    }
    runtime::endPage();
  }
  out.write(roomFormBody(RoomForm::Edit, {rs["CSID"].toText(), rs["StoreRoom"].toText(), rs["HandleMan"].toText(),
                                          rs["TureName"].toText()}));
}

}  // namespace lumora::materials::rooms
