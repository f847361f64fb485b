// The settings row: one row per user whatever the first requests do at the
// same moment, and how each reader fills in a missing row or a bad value.
#include <gmock/gmock.h>

#include <thread>

#include "runtime/frame/personal_settings.h"
#include "testkit/page_test.h"

namespace lumora::testkit {
namespace {

using runtime::PersonalRow;

// For the tests that need the database. The SettingsReaders tests below work on rows built in
// memory and need no fixture.
class SettingsRow : public PageTest {};

TEST_F(SettingsRow, FirstRequestsThatMeetLeaveOneRow) {
  constexpr int kUsers = 12;
  // Each thread opens its own connection and goes through the users in the same order, which makes
  // the threads likely to meet on the same name while its row does not exist yet.
  auto firstLoads = [this](runtime::MenuKind kind) {
    auto conn = env_.dbFactory->open(connectString_);
    for (int u = 0; u < kUsers; ++u) runtime::storeMenuType(*conn, "user" + std::to_string(u), kind);
  };
  std::thread tree(firstLoads, runtime::MenuKind::Tree);
  std::thread classic(firstLoads, runtime::MenuKind::Classic);
  std::thread again(firstLoads, runtime::MenuKind::Tree);
  // All threads must be joined before counting, as a running one could still add or change rows.
  tree.join();
  classic.join();
  again.join();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SA_SysPersonal").toInt32(), kUsers);
  // Together with the total this shows one row per user: 36 calls, 12 rows, 12 different names.
  // The total alone would miss one user doubled and another lost.
  EXPECT_EQ(scalar("SELECT COUNT(DISTINCT UserName) FROM SA_SysPersonal").toInt32(), kUsers);
}

TEST_F(SettingsRow, NamesAreMatchedAsTheDatabaseComparesThem) {
  runtime::storeMenuType(db(), "Wang", runtime::MenuKind::Tree);
  // The second spelling hits the row of the first: it changes the menu type and also overwrites
  // the stored name, so "WANG" remains. A third spelling, "wang", then finds the same row.
  runtime::storeMenuType(db(), "WANG", runtime::MenuKind::Classic);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SA_SysPersonal").toInt32(), 1);
  EXPECT_EQ(scalar("SELECT UserName FROM SA_SysPersonal").toText(), "WANG");
  EXPECT_EQ(runtime::menuTypeOf(runtime::loadPersonalRow(db(), "wang")), runtime::MenuKind::Classic);
}

// Builds a row in which only the two columns under test vary; refresh time, page size and sound
// are fixed at 20, 9 and "1".
PersonalRow row(Value sysConfig, Value menuType = "1") {
  return PersonalRow{20, 9, "1", std::move(sysConfig), std::move(menuType)};
}

TEST(SettingsReaders, MenuHostReadsOnlyZeroAsTheClassicMenu) {
  using runtime::MenuKind;
  EXPECT_EQ(runtime::menuTypeOf(std::nullopt), MenuKind::Tree);
  EXPECT_EQ(runtime::menuTypeOf(row("", "0")), MenuKind::Classic);
  // The number 0 is in the list on purpose: only the text "0" means the classic menu, so a numeric
  // zero reads as the tree like the other values.
  for (const Value& v : {Value("1"), Value("2"), Value(""), Value::null(), Value(0)})
    EXPECT_EQ(runtime::menuTypeOf(row("", v)), MenuKind::Tree) << v.toText();
}

TEST(SettingsReaders, SwitchWritersStartFromTwentyCharacters) {
  EXPECT_EQ(runtime::writableSysConfig(std::nullopt), "00000000000000000000");
  // A value that is not twenty characters long is replaced as a whole, not padded: "12345" loses
  // its digits.
  EXPECT_EQ(runtime::writableSysConfig(row("12345")), "00000000000000000000");
  EXPECT_EQ(runtime::writableSysConfig(row(Value::null())), "00000000000000000000");
  EXPECT_EQ(runtime::writableSysConfig(row("10000000000000000002")), "10000000000000000002");
  // Positions count from 1, so switch 2 is the second character. The other nineteen stay as they
  // were.
  EXPECT_EQ(runtime::withSwitch("00000000000000000000", 2, '2'), "02000000000000000000");
}

TEST(SettingsReaders, GroupingOfTheToolsPaneAndTheOnlineList) {
  struct Case {
    std::optional<PersonalRow> stored;
    char toolsPane, onlineList;
  };
  // Both readers look at the second character but fall back differently: for '0' or the unknown
  // '9' the tools pane gives '0' and the online list '1'. For the short "02" the online list still
  // reads the '2'.
  const Case cases[] = {
      {std::nullopt, '0', '1'},
      {row("02000000000000000000"), '2', '2'},
      {row("01000000000000000000"), '1', '1'},
      {row("09000000000000000000"), '0', '1'},
      {row("02"), '0', '2'},  // not 20 long: the tools pane counts twenty "0"
      {row(""), '0', '1'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored->SysConfig.toText() : "no row");
    EXPECT_EQ(runtime::toolsPaneGrouping(c.stored), c.toolsPane);
    EXPECT_EQ(runtime::onlineListGrouping(c.stored), c.onlineList);
  }
}

TEST(SettingsReaders, SettingsFormFillsInEmptyValues) {
  const PersonalRow none = runtime::settingsFormValues(std::nullopt);
  EXPECT_EQ(none.RefreshTime.toInt32(), 20);
  EXPECT_EQ(none.MaxRowPerPage.toInt32(), 9);
  EXPECT_EQ(none.Sound.toInt32(), 1);
  EXPECT_EQ(none.SysConfig.toText(), "00000000000000000000");

  // Null and empty values get the defaults, and so does the refresh time of 5, although it is not
  // empty.
  const PersonalRow bad = runtime::settingsFormValues(PersonalRow{5, Value::null(), "", "", "0"});
  EXPECT_EQ(bad.RefreshTime.toInt32(), 20);
  EXPECT_EQ(bad.MaxRowPerPage.toInt32(), 9);
  EXPECT_EQ(bad.Sound.toInt32(), 1);
  EXPECT_EQ(bad.SysConfig.toText(), "00000000000000000000");

  // A stored "0" for the sound counts as a value and is not replaced by the default 1. The short
  // "12345" also survives here, whereas writableSysConfig would replace it with twenty zeros.
  const PersonalRow kept = runtime::settingsFormValues(PersonalRow{60, 30, "0", "12345", "0"});
  EXPECT_EQ(kept.RefreshTime.toInt32(), 60);
  EXPECT_EQ(kept.MaxRowPerPage.toInt32(), 30);
  EXPECT_EQ(kept.Sound.toText(), "0");
  EXPECT_EQ(kept.SysConfig.toText(), "12345");  // kept as stored: it is not empty
}

}  // namespace
}  // namespace lumora::testkit
