// Fields end in 0x1F, records in 0x1E; '%' and the two marks inside a
// field are written %25, %1F and %1E.
#include "chat/packed_values.h"

namespace lumora::chat {
namespace {

constexpr char kField = '\x1f', kRecord = '\x1e';

// Decodes in one pass, so a decoded '%' is never read again: "%251F" gives the text "%1F", not a
// field mark. A '%' before anything else stays as it is.
std::string unescape(std::string_view f) {
  std::string out;
  out.reserve(f.size());
  for (std::size_t i = 0; i < f.size(); ++i) {
    // A '%' with one character after it yields a code of one character, which matches none of the
    // three.
    const std::string_view code = i + 2 < f.size() + 1 && f[i] == '%' ? f.substr(i + 1, 2) : std::string_view{};
    if (code == "25" || code == "1F" || code == "1E") {
      out += code == "25" ? '%' : code == "1F" ? kField : kRecord;
      i += 2;
      continue;
    }
    out += f[i];
  }
  return out;
}

}  // namespace

// Marks end fields rather than separate them, so a trailing empty field survives: {"a", ""}
// becomes a, 0x1F, 0x1F, 0x1E.
std::string packRecords(const std::vector<Record>& records) {
  std::string out;
  for (const Record& r : records) {
    for (const std::string& f : r) {
      for (const char c : f) {
        if (c == '%') out += "%25";
        else if (c == kField) out += "%1F";
        else if (c == kRecord) out += "%1E";
        else out += c;
      }
      out += kField;
    }
    out += kRecord;
  }
  return out;
}

// Splits on the raw marks first and decodes each field afterwards, so an escaped mark can't split
// a field. A last piece without its end mark is still taken.
std::vector<Record> unpackRecords(std::string_view v) {
  std::vector<Record> out;
  while (!v.empty()) {
    const std::size_t end = v.find(kRecord);
    std::string_view rec = v.substr(0, end);
    v = end == std::string_view::npos ? std::string_view{} : v.substr(end + 1);
    Record fields;
    while (!rec.empty()) {
      const std::size_t fe = rec.find(kField);
      fields.push_back(unescape(rec.substr(0, fe)));
      rec = fe == std::string_view::npos ? std::string_view{} : rec.substr(fe + 1);
    }
    out.push_back(std::move(fields));
  }
  return out;
}

std::string fieldOf(const Record& r, std::size_t i) { return i < r.size() ? r[i] : std::string(); }

}  // namespace lumora::chat
