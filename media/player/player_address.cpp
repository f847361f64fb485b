// The players' media address.
#include "media/player/player_address.h"

#include "platform/value/value.h"
#include "runtime/files/media_address.h"

namespace lumora::media::player {

// Moves a media address through the session: one function stores what the database holds, another
// reads it back for the player. The check against the request's Host sits on the reading side, so
// it also covers a VideoURL stored by other code.
void keepEntryAddress(runtime::PageContext& ctx) {
  const auto key = ctx.request.number("ZQID");
  if (!key) throw VbError(vberr::kTypeMismatch, "Type mismatch");
  const Value address = ctx.db().scalar("SELECT FromURL FROM ZQ_Video WHERE ZQID = ?", {*key});
  ctx.session.set("VideoURL", Value(address.toText()));
}

std::string playableAddress(runtime::PageContext& ctx) {
  const std::string address = ctx.session.get("VideoURL").toText();
  return runtime::isMediaAddress(address, ctx.request.header("Host")) ? address : std::string();
}

std::string companyName(runtime::PageContext& ctx) { return ctx.sys.IncName.toText(); }

}  // namespace lumora::media::player
