// The store-room pop-ups' form. The keeper comes from the one-user picker:
// the account before the first "#", the name up to the next. The picker
// opens as a window of its own: the pop-up is too small to hold it.
#include "materials/rooms/room_form.h"

#include "materials/popup_form.h"
#include "materials/popup_result.h"
#include "platform/value/vb.h"
#include "runtime/access/accounts.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"

namespace lumora::materials::rooms {
namespace {

// Builds the markup of the add and edit pop-ups and checks what they send back. The scripts in the
// head work on the fields of form1, which roomFormBody writes: the picker fills the hidden staff
// with the account and the read-only staffDis with the name. postedRoom reads StoreRoom and staff
// but not staffDis, so the name shown is never stored. The field names tie the three parts
// together and must change together.
constexpr std::string_view kPicker = R"~(<script language="javascript">
function openWin(url) {
  pickerOpen(url, {width: 250, height: 300, window: true}, function (value) {
    if (!value) return;
    var parts = String(value).split("#");
    document.form1.staff.value = parts[0];
    document.form1.staffDis.value = parts.length > 1 ? parts[1] : "";
  });
}
</script>
)~";

}  // namespace

std::string roomFormHead(RoomForm form) {
  const bool add = form == RoomForm::Add;
  std::string out =
      "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
      "<script language=\"javascript\" src=\"../pqquellin.js\"></script>\n"
      "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
      "<script language=\"javascript\" src=\"../type.js\"></script>\n";
  if (add) out += "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n<script language=\"javascript\" src=\"myse.js\"></script>\n";
  out += runtime::pickerScriptTag(1);
  // This check stops an entirely empty name before it is sent. A name of blanks gets past it and
  // is refused by postedRoom.
  out += std::string("<script language=\"javascript\">\nfunction IsNotOkinfosource() {\n"
                     "  if (document.form1.StoreRoom.value == \"\") {\n    alert(\"库房名称不能为空\");\n") +
         (add ? "    document.form1.StoreRoom.focus();\n" : "") + "    return false;\n  }\n  return true;\n}\n</script>\n";
  // A picked value "u7#Clerk#x" puts "u7" in staff and "Clerk" in staffDis. A value without "#"
  // empties staffDis, and an empty value leaves both fields as they were.
  out += kPicker;
  out += std::string("<title>") + (add ? "添加库房" : "修改库房") + "</title>\n";
  if (!add) out += "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n";
  return out + "</head>\n";
}

// The add page passes empty values, so one body serves both forms; the edit page passes the stored
// ones.
std::string roomFormBody(RoomForm form, const RoomValues& v) {
  const bool add = form == RoomForm::Add;
  // The address carries the marker by which each page knows a save: action=save for adding,
  // save=MaterialStoreRoomEdit for editing.
  std::string out = popupFormStart({.action = add ? "MaterialstoreRoomAdd.asp?action=save"
                                                  : "MaterialStoreRoomEdit.asp?save=MaterialStoreRoomEdit",
                                    .onsubmit = "return IsNotOkinfosource()",
                                    .legend = add ? "新增库房" : "修改库房",
                                    .bodyExtra = "marginwidth=\"0\" marginheight=\"0\" onload=\"form1.StoreRoom.focus();\"",
                                    // The window is 250 x 110: the frame and cells keep little room
                                    // around the two rows and the buttons, so that all of them show.
                                    .fieldsetStyle = "margin:0;padding:0 1px 1px",
                                    .tableAttributes = "border=\"0\" cellspacing=\"0\" cellpadding=\"2\""});
  out += "<tr><td nowrap> 库房名称：</td><td>";
  // The edit form's address holds no key, so this field brings it back; without it
  // PQMatmaterialstor4 would answer that the room is gone.
  if (!add) out += "<input type=\"hidden\" id=\"CSID\" name=\"CSID\" value=\"" + html::attr(v.csid) + "\">";
  out += "<input type=\"text\" id=\"StoreRoom\" name=\"StoreRoom\"" + std::string(add ? " size=\"20\"" : "") +
         " maxlength=\"50\" class=\"middletext\" value=\"" + html::attr(v.name) + "\"></td></tr>\n";
  out += "<tr><td><input type=\"button\" id=\"button2\" name=\"button2\" value=\"管理员\"" +
         std::string(add ? " class=\"buttons02\"" : "") +
         " onclick=\"openWin('../PeopleSelect.asp')\"></td><td><input type=\"hidden\" id=\"staff\" name=\"staff\" size=\"20\""
         " maxlength=\"50\" class=\"middletext\" value=\"" + html::attr(v.keeper) +
         "\"><input type=\"text\" readonly id=\"staffDis\" name=\"staffDis\" size=\"20\" maxlength=\"50\" class=\"middletext\""
         " value=\"" + html::attr(v.keeperName) + "\"></td></tr>\n";
  return out + popupFormEnd({.submitLabel = "保存", .closeName = "button1", .columns = 2});
}

// Repeats the checks on the server, since a request need not come from the form. On a refusal the
// answer is already written, and the caller has just to end the page.
std::optional<RoomPost> postedRoom(runtime::PageContext& ctx) {
  const std::string name = ctx.request["StoreRoom"].toText();
  const std::string keeper = ctx.request["staff"].toText();
  std::optional<std::string> stored;
  // An empty keeper or "0" is kept as sent, without a lookup. Any other must be found as a staff
  // account, and the spelling accountWith returns replaces the posted one; no match leaves stored
  // without a value.
  if (keeper.empty() || keeper == "0")
    stored = keeper;
  else
    stored = runtime::accountWith(ctx.db(), runtime::Standing::Staff, keeper);
  // Blanks are trimmed for the empty test alone. The length is taken from the name as sent, blanks
  // included, because that is what gets stored: 50 characters pass, 51 do not.
  if (vb::trim(name).empty() || vb::len(name) > 50 || !stored) {
    writePopupRefused(ctx, "对不起，库房名称或管理员不正确。");
    return std::nullopt;
  }
  return RoomPost{name, *stored};
}

}  // namespace lumora::materials::rooms
