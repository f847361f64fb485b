// The change digest of the edit forms.
#include "workplan/record_stamp.h"

#include <cstdint>
#include <cstdio>

namespace lumora::workplan {

std::string recordStamp(runtime::PageContext& ctx, std::string_view sql, const std::vector<Value>& params) {
  // FNV-1a with a separator after each value: a change check, not a secret.
  std::uint64_t h = 1469598103934665603ULL;
  const auto feed = [&h](std::string_view s, unsigned char end) {
    for (const char c : s) {
      h ^= static_cast<unsigned char>(c);
      h *= 1099511628211ULL;
    }
    h ^= end;
    h *= 1099511628211ULL;
  };
  const db::Recordset rs = ctx.db().query(sql, params);
  for (const auto& row : rs) {
    for (int i = 0; i < rs.fieldCount(); ++i) feed(row[i].isNull() ? "\x01" : row[i].toText(), 0xfe);
    feed({}, 0xff);
  }
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

}  // namespace lumora::workplan
