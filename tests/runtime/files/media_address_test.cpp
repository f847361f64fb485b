// Which addresses may reach a media element: the short messages' players
// and the media player pages rely on the one rule.
#include <gmock/gmock.h>

#include <string>

#include "runtime/files/media_address.h"
#include "testkit/cases.h"

namespace lumora::runtime {
namespace {

using lumora::testkit::PrintTo;

// One row of the table below. The rows fill it by position, so a new field belongs at the end with
// a default, or every row shifts.
struct MediaCase {
  // The name becomes the suffix of the generated test's name, so it must be unique in the table
  // and hold no spaces or punctuation.
  std::string name, address;
  bool playable;
  // Host and port of the site itself. Only the rows SiteHostAnyCase and BracketedHost replace it.
  std::string siteHost = "oa.example:9090";
};

class MediaAddress : public ::testing::TestWithParam<MediaCase> {};

TEST_P(MediaAddress, OnlyUploadsAndOtherHostsPlay) {
  const MediaCase& c = GetParam();
  // Both arguments are strings, so swapping them would still compile.
  EXPECT_EQ(isMediaAddress(c.address, c.siteHost), c.playable);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, MediaAddress,
    ::testing::Values(
        MediaCase{"UploadFolder", "file/song.mp3", true},
        MediaCase{"UploadFolderRooted", "/file/a/b.wma", true},
        MediaCase{"UploadFolderAnyCase", "FILE/a.webm", true},
        MediaCase{"UploadWithQuery", "file/a.webm?t=1", true},
        MediaCase{"OtherHost", "http://media.example/x.mp3", true},
        MediaCase{"OtherHostHttps", "https://media.example:9/x.mp3?a=1&b=2", true},
        MediaCase{"ThisSitesPage", "http://oa.example:9090/PeopleDel.asp?UserName=x", false},
        MediaCase{"ThisSitesPageAnyCase", "HTTP://OA.EXAMPLE:9090/logout.asp", false},
        MediaCase{"SiteHostAnyCase", "http://oa.example:9090/logout.asp", false, "OA.Example:9090"},
        MediaCase{"ThisHostOtherPort", "http://oa.example/logout.asp", false},
        MediaCase{"ThisSitesUploads", "http://oa.example:9090/file/x.mp3", true},
        MediaCase{"ThisSiteBare", "http://oa.example:9090", false},
        MediaCase{"BracketedHost", "http://[::1]:8080/logout.asp", false, "[::1]:9090"},
        MediaCase{"RelativePage", "logout.asp", false},
        MediaCase{"RootedPage", "/PeopleDel.asp", false},
        MediaCase{"UploadFolderItself", "file/", false},
        MediaCase{"UploadEscape", "file/../PeopleDel.asp", false},
        MediaCase{"UploadEncodedEscape", "file/%2e%2e/x", false},
        MediaCase{"UploadBackslash", "file/a\\..\\x", false},
        MediaCase{"Script", "javascript:alert(1)", false},
        MediaCase{"LeavesTheAttribute", "file/a.webm\"><script>", false},
        MediaCase{"LeavesTheQuotedAttribute", "http://media.example/a'onerror='x", false},
        MediaCase{"Blank", "file/a b.webm", false},
        MediaCase{"UserInfoHidesThisHost", "http://x@oa.example:9090/logout.asp", false},
        MediaCase{"NoHost", "http:///file/a.webm", false},
        MediaCase{"ProtocolRelative", "//oa.example:9090/logout.asp", false},
        MediaCase{"Empty", "", false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::runtime
