// The readers of the settings: what each kind of value takes, what it
// refuses (in one line naming the setting), and a count past what its type
// holds standing at the type's largest.
#include "platform/sys/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>

#include "tests/support/temp_folder.h"

namespace lumora::sys {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each test puts its value into the process's environment under this one name, so the tests rely
// on running one after another within a process. At namespace scope, the lambdas handed to
// expectRefused can use it without capturing it.
constexpr const char* kName = "A_SETTING_UNDER_TEST";

class SettingsTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so no value is left behind for the next test.
  void TearDown() override { ::unsetenv(kName); }
  // The last argument makes setenv overwrite. With 0, a loop over several values would go on
  // testing its first one. setenv copies the text, so a pointer into a temporary string will do.
  static void set(const char* value) { ::setenv(kName, value, 1); }
};

// The refusal names the setting, shows the value and stays one line.
void expectRefused(const std::function<void()>& read, std::string_view value) {
  // Only SettingRefused counts as a refusal. Any other exception leaves this function, and
  // GoogleTest reports it as a failure of the test.
  try {
    read();
    // Reached only when the read returned without throwing. ADD_FAILURE records the failure and
    // does not return, so the rest of a table is still tried.
    ADD_FAILURE() << "“" << value << "” was taken";
  } catch (const SettingRefused& e) {
    const std::string line = e.what();
    EXPECT_THAT(line, HasSubstr(kName));
    EXPECT_EQ(e.name(), kName);
    EXPECT_THAT(line, Not(HasSubstr("\n")));
    EXPECT_THAT(line, Not(HasSubstr("\r")));
  }
}

TEST_F(SettingsTest, UnsetKeepsTheDefaultOfEveryKind) {
  ::unsetenv(kName);
  EXPECT_EQ(numberSetting(kName, 25, 1, 65535), 25);
  EXPECT_EQ(boundSetting(kName, 200), 200);
  EXPECT_EQ(switchSetting(kName, true), true);
  EXPECT_EQ(choiceSetting(kName, "b", {"a", "b"}), "b");
  EXPECT_EQ(folderSetting(kName), std::nullopt);
  EXPECT_EQ(addressSetting(kName, "about:blank"), "about:blank");
  EXPECT_EQ(siteAddressSetting(kName, "http://127.0.0.1:8080/"), "http://127.0.0.1:8080/");
  EXPECT_EQ(mailAddressSetting(kName, "oa@localhost"), "oa@localhost");
  EXPECT_EQ(hostSetting(kName, "127.0.0.1"), "127.0.0.1");
  EXPECT_TRUE(ipAddressesSetting(kName).empty());
  EXPECT_EQ(sitePathSetting(kName, "/quellin/"), "/quellin/");
  EXPECT_EQ(textSetting(kName, "kadeb"), "kadeb");
  // Unset is nullopt here, while a variable set to nothing gives an empty string, as
  // TextIsTakenAsItIs checks. The defaults above stand for the unset case alone.
  EXPECT_EQ(settingValue(kName), std::nullopt);
}

TEST_F(SettingsTest, ANumberWithinItsRange) {
  struct Case {
    const char* value;
    std::optional<long long> taken;  // nullopt: refused
  };
  // Both ends of the range are taken and their neighbours 0 and 65536 refused. "0025" must give
  // 25: read as octal it would give 21. The long run of digits is refused here, where boundSetting
  // would take its type's largest.
  for (const Case& c : {Case{"1", 1}, Case{"65535", 65535}, Case{"0025", 25}, Case{"0", std::nullopt},
                        Case{"65536", std::nullopt}, Case{"abc", std::nullopt}, Case{"", std::nullopt},
                        Case{"25 ", std::nullopt}, Case{" 25", std::nullopt}, Case{"+25", std::nullopt},
                        Case{"-1", std::nullopt}, Case{"2.5", std::nullopt}, Case{"0x19", std::nullopt},
                        Case{"99999999999999999999999", std::nullopt}}) {
    SCOPED_TRACE(c.value);
    set(c.value);
    if (c.taken)
      EXPECT_EQ(numberSetting(kName, 25, 1, 65535), *c.taken);
    else
      expectRefused([] { numberSetting(kName, 25, 1, 65535); }, c.value);
  }
  set("-5");
  // With a range reaching below zero a minus sign is taken, so "-1" above is refused for its range
  // and not for its sign.
  EXPECT_EQ(numberSetting(kName, 0, -10, 10), -5);
}

TEST_F(SettingsTest, ABoundPastItsTypeStandsAtItsLargest) {
  set("0");
  EXPECT_EQ(boundSetting(kName, 5), 0);
  set("2147483647");
  EXPECT_EQ(boundSetting(kName, 5), INT_MAX);
  // Past what an int holds: never wrapped to a small or negative count.
  for (const char* past : {"2147483648", "4294967301", "1099511627776", "18446744073709551616",
                           "99999999999999999999999999999999"}) {
    SCOPED_TRACE(past);
    set(past);
    EXPECT_EQ(boundSetting(kName, 5), INT_MAX);
  }
  set("1099511627776");
  // The type of the default decides the limit: 2^40 stood at INT_MAX with the int 5 and comes back
  // whole with 5LL.
  EXPECT_EQ(boundSetting(kName, 5LL), 1099511627776LL);
  for (const char* past : {"9223372036854775808", "18446744073709551616", "99999999999999999999999999999999"}) {
    SCOPED_TRACE(past);
    set(past);
    EXPECT_EQ(boundSetting(kName, 5LL), LLONG_MAX);
  }
  set("18446744073709551615");
  EXPECT_EQ(boundSetting(kName, std::size_t{5}), SIZE_MAX);
  set("99999999999999999999999999999999");
  EXPECT_EQ(boundSetting(kName, std::size_t{5}), SIZE_MAX);
  set("4294967296");
  // 2^32 fits a 64-bit size_t and must come back unchanged, which fails if the value passes
  // through a 32-bit type on the way.
  EXPECT_EQ(boundSetting(kName, std::size_t{5}), std::size_t{4294967296});
  // Only counts too large are brought to a limit. A negative one is refused however long it is,
  // and is not raised to 0.
  for (const char* refused : {"abc", "", "-1", "-99999999999999999999", "1e6", "5 ", "1,000"}) {
    SCOPED_TRACE(refused);
    set(refused);
    expectRefused([] { boundSetting(kName, 5); }, refused);
  }
  // A bound that takes no 0.
  set("0");
  // The third argument is the least value taken. Without it 0 passes, as the first check of this
  // test shows.
  expectRefused([] { boundSetting(kName, 7500000LL, 1LL); }, "0");
  set("1");
  EXPECT_EQ(boundSetting(kName, 7500000LL, 1LL), 1);
}

TEST_F(SettingsTest, AChoiceTakesOnlyTheValuesItNames) {
  set("1");
  EXPECT_TRUE(switchSetting(kName, false));
  set("0");
  EXPECT_FALSE(switchSetting(kName, true));
  // "01" is refused although numberSetting takes leading zeros: a switch is matched as text, not
  // by its numeric value.
  for (const char* refused : {"yes", "true", "on", "", "2", " 1", "01"}) {
    SCOPED_TRACE(refused);
    set(refused);
    expectRefused([] { switchSetting(kName, false); }, refused);
  }
  set("B");
  // Letter case counts in a choice, so "B" is not "b".
  expectRefused([] { choiceSetting(kName, "a", {"a", "b"}); }, "B");
}

// A folder a program makes may not be there yet; one it only reads must be
// there, and readable.
TEST_F(SettingsTest, AFolderIsRefusedWhenEmptyOrAFileAndOneReadWhenNotThere) {
  const testsupport::TempFolder folder;
  const std::filesystem::path& dir = folder.path();
  std::ofstream(dir / "a-file") << "x";
  std::filesystem::create_directory(dir / "closed");
  std::filesystem::permissions(dir / "closed", std::filesystem::perms::none);
  // The superuser reads a folder whatever its modes.
  const bool closedIsClosed = ::geteuid() != 0;
  struct Case {
    std::filesystem::path value;
    // Taken by a program that makes it, by one that reads it, by one that
    // takes it by its path and judges what is there later.
    bool made, read, byPath;
  };
  // The empty value is refused for every use. A plain file is refused for Made and Read but passes
  // as a Path, and the closed folder passes for Made because it exists, whatever its modes.
  const Case cases[] = {
      {dir, true, true, true},
      {dir / "not-made-yet", true, false, true},
      {"relative/folder", true, false, true},
      {"", false, false, false},
      {dir / "a-file", false, false, true},
      {dir / "closed", true, !closedIsClosed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    set(c.value.c_str());
    for (const auto& [use, taken] : {std::pair{FolderUse::Made, c.made}, std::pair{FolderUse::Read, c.read},
                                     std::pair{FolderUse::Path, c.byPath}}) {
      if (taken) {
        // The value comes back as it was set; "relative/folder" is not made absolute.
        EXPECT_EQ(folderSetting(kName, use), c.value);
      } else {
        // The init-capture is needed because `use` is a structured binding, which a lambda cannot
        // capture by its plain name before C++20.
        expectRefused([use = use] { folderSetting(kName, use); }, c.value.string());
      }
    }
  }
  // A recursive removal has to open each folder it enters, which perms::none denies to an ordinary
  // user. The checks above are EXPECTs, which do not return, so a failed one still leads here.
  std::filesystem::permissions(dir / "closed", std::filesystem::perms::owner_all);
}

TEST_F(SettingsTest, AddressesOfEachKind) {
  struct Case {
    std::function<std::string()> read;
    const char* value;
    bool taken;
  };
  // The defaults in these readers must not show up for a value that is refused: an empty address,
  // site or host is an error, not a request for the default.
  const auto address = [] { return addressSetting(kName, "about:blank"); };
  const auto site = [] { return siteAddressSetting(kName, "http://127.0.0.1:8080/"); };
  const auto mail = [] { return mailAddressSetting(kName, "oa@localhost"); };
  const auto host = [] { return hostSetting(kName, "127.0.0.1"); };
  for (const Case& c : {
           Case{address, "about:blank", true},
           Case{address, "https://www.example.com/a?b=1", true},
           Case{address, "www.example.com", false},
           Case{address, "http://a b/", false},
           Case{address, "", false},
           Case{site, "http://oa.example.com/", true},
           Case{site, "https://oa.example.com:8443/oa/", true},
           Case{site, "http://[::1]:8080/", true},
           Case{site, "http://127.0.0.1:8080", true},
           Case{site, "ftp://oa.example.com/", false},
           Case{site, "oa.example.com", false},
           Case{site, "http:///", false},
           Case{site, "http://oa.example.com:99999/", false},
           Case{site, "http://user@oa.example.com/", false},
           Case{site, "", false},
           Case{mail, "oa@example.com", true},
           Case{mail, "oa@localhost", true},
           Case{mail, "oa", false},
           Case{mail, "@example.com", false},
           Case{mail, "O A <oa@example.com>", false},
           Case{mail, "oa@", false},
           Case{host, "mail.example.com", true},
           Case{host, "10.0.0.5", true},
           Case{host, "::1", true},
           Case{host, "[::1]", true},
           Case{host, "mail example", false},
           Case{host, "mail..example", false},
           Case{host, "", false},
       }) {
    SCOPED_TRACE(c.value);
    set(c.value);
    if (c.taken)
      EXPECT_EQ(c.read(), c.value);
    else
      expectRefused([&] { c.read(); }, c.value);
  }
}

TEST_F(SettingsTest, IpAddressesAsTheHostWritesThem) {
  set("127.0.0.1, 10.0.0.2,,0:0:0:0:0:0:0:1");
  // Blanks after a comma are dropped, the empty item between two commas is skipped, and the long
  // IPv6 form comes back as "::1", so that one address has one spelling when compared as text.
  EXPECT_EQ(ipAddressesSetting(kName), (std::vector<std::string>{"127.0.0.1", "10.0.0.2", "::1"}));
  set("");
  // Set to nothing, the list is empty and not refused, unlike the numbers, folders and site paths.
  EXPECT_TRUE(ipAddressesSetting(kName).empty());
  for (const char* refused : {"localhost", "127.0.0.1,balancer", "10.0.0.0/8", "127.0.0.1 10.0.0.2"}) {
    SCOPED_TRACE(refused);
    set(refused);
    expectRefused([] { ipAddressesSetting(kName); }, refused);
  }
}

TEST_F(SettingsTest, ASitePathGetsItsSlashes) {
  struct Case {
    const char* value;
    const char* taken;  // nullptr: refused
  };
  // Missing outer slashes are added, so "quellin" becomes "/quellin/", but doubled ones are
  // refused and not merged. "%2e%2e" is ".." in percent encoding and is refused like the plain
  // form.
  for (const Case& c : {Case{"/", "/"}, Case{"/quellin/", "/quellin/"}, Case{"quellin", "/quellin/"},
                        Case{"/a/b", "/a/b/"}, Case{"", nullptr}, Case{"/a b/", nullptr}, Case{"/a?b/", nullptr},
                        Case{"/../", nullptr}, Case{"//", nullptr}, Case{"/a//b/", nullptr}, Case{"/%2e%2e/", nullptr}}) {
    SCOPED_TRACE(c.value);
    set(c.value);
    if (c.taken)
      EXPECT_EQ(sitePathSetting(kName, "/quellin/"), c.taken);
    else
      expectRefused([] { sitePathSetting(kName, "/quellin/"); }, c.value);
  }
}

TEST_F(SettingsTest, TextIsTakenAsItIs) {
  set("");
  // An empty text replaces the default; only an unset variable leaves "kadeb" in place.
  EXPECT_EQ(textSetting(kName, "kadeb"), "");
  EXPECT_EQ(settingValue(kName), std::string());
  set("a;b=c d");
  EXPECT_EQ(textSetting(kName, "kadeb"), "a;b=c d");
}

TEST_F(SettingsTest, TheRefusalShowsTheValueOnOneLine) {
  set("12\n34\x1b");
  try {
    boundSetting(kName, 5);
    FAIL() << "taken";
  } catch (const SettingRefused& e) {
    // The control characters appear as a backslash, an x and two hex digits, so the newline reads
    // \x0a and cannot split the line.
    EXPECT_THAT(std::string(e.what()), HasSubstr("12\\x0a34\\x1b"));
    EXPECT_THAT(std::string(e.what()), HasSubstr("0 或更大的整数"));
  }
  set(std::string(500, '9').append("x").c_str());
  // The final "x" is what gets this refused: 500 digits alone would stand at INT_MAX. A message
  // under 400 bytes cannot hold all 501 characters, so the value must be shortened in it.
  try {
    boundSetting(kName, 5);
    FAIL() << "taken";
  } catch (const SettingRefused& e) {
    EXPECT_LT(std::string(e.what()).size(), 400u);
  }
}

}  // namespace
}  // namespace lumora::sys
