// Saves the room form for holders of the room-administration right: a new
// room, or the change of a room that still exists. The values are checked
// against their columns before anything is stored, since the embedded
// database would store whatever it is given.
#include "meetings/rooms/pages.h"

#include "platform/db/db.h"
#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::meetings::rooms {
namespace {

constexpr long long kNameWidth = 100;  // OA_MeetingRoom_Infor.Name and Address hold 100 characters
constexpr std::string_view kBack = "MeetingRoom/MeetingRoomList.asp";

// A capacity as the INT column holds it: a whole number, blanks around
// allowed; anything else fails as the assignment would.
long long capacity(const std::string& posted) {
  const std::optional<long long> n =
      whole::read(posted, whole::kSigned);
  if (!n) throw VbError(vberr::kTypeMismatch, "Type mismatch");
  if (*n < -2147483648LL || *n > 2147483647LL) throw VbError(vberr::kOverflow, "Overflow");
  return *n;
}

void checkWidth(const Value& v) {
  if (vb::len(v.toText()) > kNameWidth)
    throw db::DbError(db::kProviderError, "String or binary data would be truncated.");
}

}  // namespace

void PQMeemeetingroomi3::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKHYS01")) runtime::endPage();
  ctx.response.write("<html>\n<head>\n<title>系统提示</title>\n</head>\n");
  const bool edit = ctx.request["AddOrEdit"].toText() == "edit";
  const Value name = ctx.request["Name"], address = ctx.request["Address"];
  checkWidth(name);
  checkWidth(address);
  const std::string contain = ctx.request["Contain"].toText();
  const std::optional<long long> persons = contain.empty() ? std::nullopt : std::optional(capacity(contain));
  const Value assets = ctx.request["Assets"], remark = ctx.request["Remark"];
  if (edit) {
    const long long key = runtime::wholeNumber(ctx.request["OAID"]);
    const long long changed =
        persons ? ctx.db().execute("UPDATE OA_MeetingRoom_Infor SET Name = ?, Address = ?, Contain = ?, Assets = ?,"
                                   " Remark = ? WHERE OAID = ?",
                                   {name, address, *persons, assets, remark, key})
                : ctx.db().execute("UPDATE OA_MeetingRoom_Infor SET Name = ?, Address = ?, Assets = ?, Remark = ?"
                                   " WHERE OAID = ?",
                                   {name, address, assets, remark, key});
    // A room deleted meanwhile is not made again under a new key.
    if (changed == 0)
      runtime::messageBoxURL(ctx, 1, "对不起，您要修改的会议室已经不存在。", kBack);
    runtime::messageBoxURL(ctx, 1, "更新会议室信息成功", kBack);
  }
  ctx.db().execute("INSERT INTO OA_MeetingRoom_Infor (Name, Address, Contain, Assets, Remark) VALUES (?, ?, ?, ?, ?)",
                   {name, address, persons ? Value(*persons) : Value::null(), assets, remark});
  runtime::messageBoxURL(ctx, 1, "新建会议室信息成功", kBack);
}

}  // namespace lumora::meetings::rooms
