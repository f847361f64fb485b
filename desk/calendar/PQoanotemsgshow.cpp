// The text of one of the user's notes, shown in its note window's frame.
// The text is shown as text: markup in a note does not take effect.
#include "desk/calendar/pages.h"

#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::desk::calendar {

void PQoanotemsgshow::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  ctx.response.setExpires(0);
  // A key that is empty or no number fails here with the standard error
  // report; a number that is no key names no note (keys start at 1).
  const long long key = whole::readKey(ctx.request["OAID"], whole::kFormKey).value_or(0);
  std::string text;
  {
    const db::Recordset rs = ctx.db().query("SELECT Content FROM OA_NotePad WHERE OAID = ? AND UserName = ?",
                                            {key, ctx.session.get("UserName")});
    if (!rs.eof()) text = rs["Content"].toText();
  }
  ctx.conn.reset();
  ctx.response.write("<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
                     "<title></title>\n<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n"
                     "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n"
                     "<script language=\"javascript\" src=\"type.js\"></script>\n</head>\n"
                     "<body topmargin=\"0\" leftmargin=\"0\" marginheight=\"0\" marginwidth=\"0\" "
                     "style=\"overflow: auto; background-color: LemonChiffon\"> " +
                     html::text(text) + "</body>\n</html>\n");
}

}  // namespace lumora::desk::calendar
