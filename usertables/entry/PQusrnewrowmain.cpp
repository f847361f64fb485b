// The pop-up frameset around the record form: no connection, no right
// (the framed form tests them).
#include "usertables/entry/pages.h"

#include "runtime/text/html.h"
#include "usertables/engine_tables.h"

namespace lumora::usertables::entry {

void PQusrnewrowmain::I_init(runtime::PageContext& ctx) {
  const std::string mode = ctx.request["addoreditinfo"].toText();
  writePopupFrameset(ctx, mode == "add" ? "添加新记录" : mode == "edit" ? " 修 改 记 录 " : "",
                     "Usr_NewRow.asp?addoreditinfo=" + url::param(ctx.request["addoreditinfo"]) + "&UsrID=" +
                         url::param(ctx.request["UsrID"]) + "&CurrentUsrID=" + url::param(ctx.request["CurrentUsrID"]) +
                         "&TableType=" + url::param(ctx.request["TableType"]));
}

}  // namespace lumora::usertables::entry
