// What the vehicle tests share: vehicles and dictionary entries added
// straight into the register, a count of matches in a page, and the
// pictures the photo tests send.
#pragma once

#include <string>

#include "testkit/page_test.h"

namespace lumora::testkit {

class VehicleTest : public PageTest {
 protected:
  // A dictionary entry of type "1" (vehicle types) or "2" (vehicle states).
  long long entry(const std::string& type, const std::string& name, int order = 1) {
    exec("INSERT INTO OA_Dictionary (ZDType, TypeName, OrderNumber) VALUES (?, ?, ?)", {type, name, order});
    return db().lastInsertId("OA_Dictionary").toInt64();
  }
  // A vehicle with a plate and a name; the other columns as given after.
  long long car(const std::string& plate, const std::string& name = "车",
                const std::vector<std::pair<std::string, Value>>& more = {}) {
    std::string names = "CodeNumber, CarName", marks = "?, ?";
    std::vector<Value> values = {plate, name};
    for (const auto& [k, v] : more) {
      names += ", " + k;
      marks += ", ?";
      values.push_back(v);
    }
    exec("INSERT INTO OA_Car (" + names + ") VALUES (" + marks + ")", values);
    return db().lastInsertId("OA_Car").toInt64();
  }
  long long cars() { return scalar("SELECT COUNT(*) FROM OA_Car").toInt64(); }
};

// How often `what` stands in `body` (overlapping matches counted).
inline std::size_t occurrences(const std::string& body, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = body.find(what); at != std::string::npos; at = body.find(what, at + 1)) ++n;
  return n;
}

// The first bytes of pictures of each type, and a page that is none.
inline std::string pngBytes(std::size_t size = 64) {
  std::string b = "\x89PNG\r\n\x1A\n";
  while (b.size() < size) b += static_cast<char>('A' + b.size() % 26);
  return b;
}
inline const std::string kJpegBytes = std::string("\xFF\xD8\xFF\xE0") + "JFIF-jpeg-body";
inline const std::string kGifBytes = "GIF89a-gif-body";
inline const std::string kHtmlBytes = "<html><script>alert(1)</script></html>";
inline const std::string kSvgBytes = "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script></svg>";

}  // namespace lumora::testkit
