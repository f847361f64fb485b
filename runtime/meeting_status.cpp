// The participant-status look-up of the meeting pages.
#include "runtime/meeting_status.h"

#include <vector>

#include "platform/value/vb.h"

namespace lumora::runtime {

std::string getmeetingstatus(PageContext& ctx, const Value& meetingId, const Value& user,
                             const Value& index) {
  return guard(ctx, "getmeetingstatus", [&]() -> std::string {
    const long long id = meetingId.toInt64();  // text that is no number fails here
    const db::Recordset rs =
        ctx.db().query("SELECT CanYuRen FROM OA_MeetingReg WHERE OAID = ?", {id});
    if (rs.eof()) return {};
    std::string list = rs["CanYuRen"].cstr();
    // Only one star is dropped at each end: "**" leaves an empty item.
    if (!list.empty() && list.front() == '*') list.erase(0, 1);
    if (!list.empty() && list.back() == '*') list.pop_back();
    const std::string name = user.toText();
    for (const std::string& item : vb::split(list, "*")) {
      const std::vector<std::string> fields = vb::split(item, "-");
      if (fields.empty() || fields[0] != name) continue;
      const int n = index.toInt32();
      if (n < 0 || static_cast<std::size_t>(n) >= fields.size())
        throw VbError(vberr::kSubscript, "Subscript out of range");
      return fields[static_cast<std::size_t>(n)];
    }
    return {};
  });
}

}  // namespace lumora::runtime
