// The department options of the two-list user picker.
#include "runtime/user_picker.h"

#include "runtime/html.h"
#include "runtime/trees.h"

namespace lumora::runtime {
namespace {

// A JSON string; "<", ">" and "&" are escaped too, so the text cannot end
// the script element it stands in.
std::string jsonString(std::string_view raw) {
  static const char* hex = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else if (c == 0xE2 && i + 2 < raw.size() && static_cast<unsigned char>(raw[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(raw[i + 2]) == 0xA8 || static_cast<unsigned char>(raw[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(raw[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";  // line ends to script
      // With the loop's own ++i this passes all three bytes of the separator. A sequence cut short
      // at the end of raw fails the length test and is copied as it is.
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Needs addOption and the SourceUser element to exist when it runs. Slot 0 of each list is a
// filler, so user k sits at index k and comes from PickerUsers[k - 1].
constexpr std::string_view kFill = R"~(var TotalCount = PickerUsers.length;
var UserArray = [[], [""], [""]];
for (var k = 1; k <= TotalCount; k++) {
  UserArray[1][k] = PickerUsers[k - 1][0];
  UserArray[2][k] = PickerUsers[k - 1][1];
  addOption(document.getElementById("SourceUser"), UserArray[1][k], UserArray[2][k]);
}
)~";

}  // namespace

// Writes one pair a row, the account and department joined by "#" and then TureName. kFill reads
// the array, so it follows the declaration.
std::string userPickerData(PageContext& ctx) {
  std::string json;
  for (const auto& u : ctx.db().query(
           "SELECT UserName, TureName, DepartMentID FROM ZQ_UserInfor WHERE AccountState IN (?, ?)", {"1", "2"})) {
    // An empty json marks the first row, which opens the array instead of adding a comma.
    json += json.empty() ? "[" : ",\r\n";
    json += "[" + jsonString(u["UserName"].toText() + "#" + u["DepartMentID"].toText()) + "," +
            jsonString(u["TureName"].toText()) + "]";
  }
  // Without rows the array was never opened, so it is written whole and the script's loop does not
  // run.
  json += json.empty() ? "[]" : "]";
  return "var PickerUsers = " + json + ";\r\n" + std::string(kFill);
}

void writeDepartmentOptions(PageContext& ctx) {
  for (const auto& root : ctx.db().query(
           "SELECT DepartMentID, DepartName FROM ZQ_Department WHERE ParentID = ? ORDER BY OrderNumber", {0})) {
    ctx.response.write("<option value=\"" + html::attr(root["DepartMentID"]) + "\">" +
                       html::text(root["DepartName"]) + "</option>");
    // Called before the next root's option is written, so anything it adds to the response stays
    // under its own root.
    tabshowdepartmentchild(ctx, root["DepartMentID"], 0, Value());
  }
}

}  // namespace lumora::runtime
