// The link rule for addresses from data: web and site addresses only.
#include <gmock/gmock.h>

#include <string>

#include "runtime/text/link_address.h"

namespace lumora {
namespace {

// Feeds addresses to the link check and compares its yes or no with the expected one. A colon
// refuses an address only where it ends a scheme: "a/b:c" passes because a slash comes first. A
// leading blank or a tab inside "javascript" does not hide the scheme, and http or https needs
// "//" and something after it.
TEST(LinkAddress, OnlyWebAndSiteAddressesCanBecomeLinks) {
  struct Case { std::string address; bool link; };
  const Case cases[] = {
      {"http://www.example.com/", true}, {"HTTPS://example.com/a?b=1", true}, {"https://例子.中国", true},
      {"OA_NotePad.asp", true},          {"/file/x.doc", true},              {"www.example.com", true},
      {"a/b:c", true},                   {"?x=1", true},
      {"javascript:alert(1)", false},    {" JavaScript:alert(1)", false},    {"java\tscript:alert(1)", false},
      {"data:text/html,<b>", false},     {"vbscript:x", false},              {"//evil.example/", false},
      {"http:x", false},                 {"https://", false},                {"ftp://example.com", false},
      {"mailto:a@example.com", false},   {"\\\\evil\\x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(runtime::isLinkAddress(c.address), c.link);
  }
}

}  // namespace
}  // namespace lumora
