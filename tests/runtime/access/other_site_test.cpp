// Which requests come from another origin: Fetch Metadata where the browser
// sends it, the Origin against the request's own Host and the site's
// address where it does not.
#include "runtime/access/other_site.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/http/origin.h"

namespace lumora {
namespace {

// The sign-in pages' test of one request, the site's address as given.
bool fromOtherSite(Request::Init init, const std::string& siteURL = "http://127.0.0.1:8080/") {
  runtime::Environment env;
  env.settings.siteURL = siteURL;
  Request request(std::move(init));
  Response response;
  Session session("S");
  Server server("", "/", "");
  runtime::PageContext ctx{env, request, response, session, env.application, server, "QuellinSystemTwo", "PQtest"};
  return runtime::isFromOtherSite(ctx);
}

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
      // Another port of the host or a sibling name: the Strict cookie goes
      // with it, so it is another origin's as much as another site's.
      {"SameSite", {{"Sec-Fetch-Site", "same-site"}}, true},
      {"SameSiteWithTheOwnOrigin", {{"Sec-Fetch-Site", "same-site"}, {"Origin", "http://oa.lumora.test:8080"}}, true},
      {"UnknownFetchSite", {{"Sec-Fetch-Site", "elsewhere"}}, true},
      {"TypedAddress", {{"Sec-Fetch-Site", "none"}}, false},
      {"NeitherHeader", {}, false},
      {"OriginOfTheHost", {{"Origin", "http://oa.lumora.test:8080"}}, false},
      {"OriginInOtherLetterCase", {{"Origin", "http://OA.Lumora.Test:8080"}}, false},
      {"OriginOfAnotherHost", {{"Origin", "http://evil.test:8080"}}, true},
      {"OriginOfAnotherPort", {{"Origin", "http://oa.lumora.test:9090"}}, true},
      {"OriginOfASiblingName", {{"Origin", "http://mail.lumora.test:8080"}}, true},
      {"OriginNull", {{"Origin", "null"}}, true},
      {"OriginUnreadable", {{"Origin", "oa.lumora.test:8080"}}, true},
  };
  for (const OtherSiteCase& c : cases) {
    SCOPED_TRACE(c.name);
    Request::Init init;
    init.headers = c.headers;
    init.headers.emplace_back("Host", "oa.lumora.test:8080");
    EXPECT_EQ(fromOtherSite(init), c.otherSite);
  }
}

// The site's users reach it by address and by name alike: what counts is
// the Host the browser sent, and beside it the site's address.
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
    EXPECT_FALSE(fromOtherSite(init));
  }
  Request::Init init;
  init.headers = {{"Origin", "https://oa.lumora.test"}, {"Host", "oa.lumora.test:80"}};
  EXPECT_TRUE(fromOtherSite(init)) << "another scheme's default port is another port";
  // Without a Host header the host's own name stands for it.
  Request::Init bare;
  bare.serverName = "oa.lumora.test";
  bare.headers = {{"Origin", "http://oa.lumora.test"}};
  EXPECT_FALSE(fromOtherSite(bare));
}

// A balancer that passes another Host than the browser's: the site's
// address still names the site, scheme and port included.
TEST(OtherSite, TheSitesAddressIsTheSitesOwn) {
  struct Case {
    const char* name;
    std::string origin, siteURL;
    bool otherSite;
  };
  const Case cases[] = {
      {"SiteAddress", "https://oa.lumora.test:8443", "https://oa.lumora.test:8443/quellin/", false},
      {"SiteAddressDefaultPort", "https://oa.lumora.test", "https://oa.lumora.test:443/", false},
      {"SiteAddressInCapitals", "https://oa.lumora.test", "HTTPS://OA.Lumora.Test/", false},
      {"OtherScheme", "http://oa.lumora.test:8443", "https://oa.lumora.test:8443/", true},
      {"OtherPort", "https://oa.lumora.test:9443", "https://oa.lumora.test:8443/", true},
      {"NoSiteAddress", "https://oa.lumora.test", "", true},
      {"SiteAddressUnreadable", "https://oa.lumora.test", "oa.lumora.test", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Request::Init init;
    init.headers = {{"Origin", c.origin}, {"Host", "127.0.0.1:41234"}};
    EXPECT_EQ(fromOtherSite(init, c.siteURL), c.otherSite);
    // The host makes the same judgement of what it was sent.
    EXPECT_EQ(http::isOwnOrigin("", c.origin, "127.0.0.1:41234", c.siteURL), !c.otherSite);
  }
}

}  // namespace
}  // namespace lumora
