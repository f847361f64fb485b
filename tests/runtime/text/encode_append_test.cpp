// The appending encoders write what the returning ones give, after what
// the buffer already holds.
#include <gmock/gmock.h>

#include <string>

#include "runtime/text/html.h"

namespace lumora {
namespace {

TEST(EncodeAppend, AddsWhatTheEncodersGive) {
  const std::string cases[] = {"",         "工作计划 7", "a&b<c>d\"e'f", "&&", "\"", "<script>x</script>",
                               "Az09-_.~", "a b+c=d/e%", "行\n\t\r",     std::string("a\0b", 3)};
  for (const std::string& raw : cases) {
    SCOPED_TRACE(raw);
    std::string text = "held|";
    html::appendText(text, raw);
    EXPECT_EQ(text, "held|" + html::text(raw));
    std::string param = "held|";
    url::appendParam(param, raw);
    EXPECT_EQ(param, "held|" + url::param(raw));
  }
}

}  // namespace
}  // namespace lumora
