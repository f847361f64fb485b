// Stores the signed-in user's settings row and face picture. The numbers
// are held to the bounds the form states, so a post cannot store what the
// form refuses.
#include "core/settings/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/personal_settings.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

#include <optional>
#include <string>

namespace lumora::core::settings {
namespace {

// A whole number of at most five digits, as the form's fields allow.
std::optional<long long> boundedNumber(const Value& v, long long low, long long high) {
  const std::string text = v.toText();
  const std::optional<long long> n = text.size() > 5 ? std::nullopt : whole::read(text, whole::kKey);
  if (!n || *n < low || *n > high) return std::nullopt;
  return n;
}

[[noreturn]] void refuse(runtime::PageContext& ctx, std::string_view message) {
  runtime::messageBoxReturn(ctx, 0, message);
}

// Bytes of the first character of a UTF-8 text.
std::size_t firstCharBytes(const std::string& s) {
  std::size_t n = 1;
  while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
  return n;
}

}  // namespace

void PQsasyspersonaldo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const Value user = ctx.session.get("UserName");

  const std::optional<long long> refresh = boundedNumber(ctx.request["RefreshTime"], 20, 7200);
  if (!refresh) refuse(ctx, "系统刷新频率必须为20到7200之间的数字");
  const std::optional<long long> rows = boundedNumber(ctx.request["MaxRowPerPage"], 1, 99999);
  if (!rows) refuse(ctx, "系统每页显示行数必须为不小于1的数字");
  const std::string sound = ctx.request["Sound"].toText();
  if (sound != "0" && sound != "1") refuse(ctx, "请选择声音提示");

  auto tx = ctx.db().begin();
  std::string flags = runtime::writableSysConfig(runtime::loadPersonalRow(ctx.db(), user));
  // One character replaces the pop-up flag; the other nineteen stay.
  const std::string shot = ctx.request["ShotMsg"].toText();
  if (!shot.empty() && firstCharBytes(shot) == shot.size())
    flags = shot + flags.substr(firstCharBytes(flags));
  runtime::savePersonalRow(ctx.db(), user,
                           {{"RefreshTime", *refresh}, {"MaxRowPerPage", *rows}, {"Sound", sound},
                            {"SysConfig", flags}});
  const std::string face = ctx.request["faceImg"].toText();
  const std::optional<long long> faceNumber = boundedNumber(Value(face), 0, 99999);
  if (face.empty() || faceNumber)
    ctx.db().execute("UPDATE ZQ_UserInfor SET faceImg = ? WHERE UserName = ?",
                     {face.empty() ? std::string("1") : std::to_string(*faceNumber), user});
  tx.commit();
  runtime::messageBoxURL(ctx, 0, "系统信息个性化设置成功！", "SA_SysPersonal.asp");
}

}  // namespace lumora::core::settings
