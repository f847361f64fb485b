// The pop-up frameset around the field form; it opens no connection and
// tests no right (the framed form does).
#include "usertables/schema/pages.h"

#include "runtime/text/html.h"
#include "usertables/engine_tables.h"

namespace lumora::usertables::schema {

void PQusrfieldcreatem::I_init(runtime::PageContext& ctx) {
  const std::string mode = ctx.request["AddOrEdit"].toText();
  writePopupFrameset(ctx, mode == "add" ? "添加用户表字段" : mode == "edit" ? "修改用户表字段" : "",
                     "Usr_FieldCreate.asp?addoredit=" + url::param(ctx.request["addoredit"]) + "&id=" +
                         url::param(ctx.request["id"]) + "&CurrentUsrID=" + url::param(ctx.request["CurrentUsrID"]) +
                         "&TableType=" + url::param(ctx.request["TableType"]));
}

}  // namespace lumora::usertables::schema
