// Which requests come from another site: Fetch Metadata where the browser
// sends it, the Origin against the request's own Host where it does not.
#include "runtime/access/other_site.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace lumora {
namespace {

struct OtherSiteCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> headers;
  bool otherSite;
};

TEST(OtherSite, FetchMetadataFirstThenTheOriginAgainstTheHost) {
  const OtherSiteCase cases[] = {
      {"CrossSite", {{"Sec-Fetch-Site", "cross-site"}}, true},
      {"CrossSiteInCapitals", {{"Sec-Fetch-Site", "Cross-Site"}}, true},
      {"SameOrigin", {{"Sec-Fetch-Site", "same-origin"}, {"Origin", "http://evil.test"}}, false},
      {"SameSite", {{"Sec-Fetch-Site", "same-site"}}, false},
      {"TypedAddress", {{"Sec-Fetch-Site", "none"}}, false},
      {"NeitherHeader", {}, false},
      {"OriginOfTheHost", {{"Origin", "http://oa.lumora.test:8080"}}, false},
      {"OriginInOtherLetterCase", {{"Origin", "http://OA.Lumora.Test:8080"}}, false},
      {"OriginOfAnotherHost", {{"Origin", "http://evil.test:8080"}}, true},
      {"OriginOfAnotherPort", {{"Origin", "http://oa.lumora.test:9090"}}, true},
      {"OriginNull", {{"Origin", "null"}}, true},
      {"OriginUnreadable", {{"Origin", "oa.lumora.test:8080"}}, true},
  };
  for (const OtherSiteCase& c : cases) {
    SCOPED_TRACE(c.name);
    Request::Init init;
    init.headers = c.headers;
    init.headers.emplace_back("Host", "oa.lumora.test:8080");
    EXPECT_EQ(runtime::isFromOtherSite(Request(init)), c.otherSite);
  }
}

// The site's users reach it by address and by name alike: what counts is
// the Host the browser sent, never a configured name.
TEST(OtherSite, AnyNameTheBrowserUsedIsTheSite) {
  const std::pair<std::string, std::string> same[] = {
      {"http://10.1.1.5", "10.1.1.5"},
      {"http://10.1.1.5", "10.1.1.5:80"},
      {"https://oa.lumora.test", "oa.lumora.test:443"},
      {"http://[::1]:8080", "[::1]:8080"},
  };
  for (const auto& [origin, host] : same) {
    SCOPED_TRACE(origin + " " + host);
    Request::Init init;
    init.headers = {{"Origin", origin}, {"Host", host}};
    EXPECT_FALSE(runtime::isFromOtherSite(Request(init)));
  }
  Request::Init init;
  init.headers = {{"Origin", "https://oa.lumora.test"}, {"Host", "oa.lumora.test:80"}};
  EXPECT_TRUE(runtime::isFromOtherSite(Request(init))) << "another scheme's default port is another port";
  // Without a Host header the host's own name stands for it.
  Request::Init bare;
  bare.serverName = "oa.lumora.test";
  bare.headers = {{"Origin", "http://oa.lumora.test"}};
  EXPECT_FALSE(runtime::isFromOtherSite(Request(bare)));
}

}  // namespace
}  // namespace lumora
