// The store rooms: the register with its keepers and pages, the add and
// edit pop-ups with their checks, a room that has gone, and the delete.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora::materials {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::PrintTo;
using testkit::Reply;

// Drives the store room pages as a user with the room right and checks both the markup they return
// and what CS_MaterialRoom holds afterwards. The room helper inserts rows directly, past the
// pages' own checks, and returns the new key for the edit and delete requests. Two users made in
// SetUp serve as an acceptable and a refused keeper. Tests that loop over cases empty the table
// first, since count and the unfiltered SELECTs look at the whole of it.
std::size_t occurrences(const std::string& body, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t p = body.find(what); p != std::string::npos; p = body.find(what, p + 1)) ++n;
  return n;
}

class Rooms : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // The capital letter shows that a keeper is matched without regard to case, and the quote in
    // the display name shows whether the pages escape it.
    addUser("Keeper", "p", "1", "", 1, "库管\"员");
    // This user exists but must be refused as a keeper, as the Departed case expects.
    addUser("gone", "p", "3", "", 1, "离职");
    signIn("admin", {"CHKFIN10"});
  }
  long long room(const std::string& name, const std::string& keeper = "") {
    exec("INSERT INTO CS_MaterialRoom (StoreRoom, HandleMan) VALUES (?, ?)", {name, keeper});
    return db().lastInsertId("CS_MaterialRoom").toInt64();
  }
  long long count() { return scalar("SELECT COUNT(*) FROM CS_MaterialRoom").toInt64(); }
};

struct SaveCase {
  std::string name, room, keeper;
  std::optional<std::string> storedKeeper;  // nullopt: refused
};

TEST_F(Rooms, AddChecksNameAndKeeper) {
  const std::string fifty(50, 'n');
  // Blanks around a name are stored as posted, yet a name of blanks alone is refused. Fifty
  // characters fit and fifty-one do not. An empty keeper and "0" are both accepted, though no user
  // has either name; any other keeper must be a present user, and "keeper" is stored in the user's
  // own spelling, "Keeper".
  const SaveCase cases[] = {
      {"Plain", "A", "", ""},
      {"BlanksKept", " A ", "0", "0"},
      {"Empty", "", "", std::nullopt},
      {"Blanks", "   ", "", std::nullopt},
      {"Fifty", fifty, "keeper", "Keeper"},
      {"FiftyOne", fifty + "n", "", std::nullopt},
      {"Departed", "A", "gone", std::nullopt},
      {"Unknown", "A", "nobody", std::nullopt},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM CS_MaterialRoom");
    // staffDis holds a text that is nobody's name; the plain case still succeeds, so the check
    // rests on staff.
    const Reply r = post("/material/MaterialStoreRoomAdd.asp", {{"StoreRoom", c.room}, {"staff", c.keeper}, {"staffDis", "x"}},
                         {{"action", "save"}});
    if (c.storedKeeper) {
      EXPECT_THAT(r.body, HasSubstr("alert(\"添加库房成功\")"));
      EXPECT_EQ(scalar("SELECT StoreRoom FROM CS_MaterialRoom").toText(), c.room);
      EXPECT_EQ(scalar("SELECT HandleMan FROM CS_MaterialRoom").toText(), *c.storedKeeper);
    } else {
      // One message covers a bad name and a bad keeper alike, and nothing may have been written.
      EXPECT_THAT(r.body, HasSubstr("alert('对不起，库房名称或管理员不正确。');history.go(-1);"));
      EXPECT_EQ(count(), 0);
    }
  }
}

TEST_F(Rooms, EditWritesBothAndAGoneRoomIsSaidSo) {
  const long long id = room("旧", "Keeper");
  const std::string form = get("/material/MaterialStoreRoomEdit.asp", {{"CSID", std::to_string(id)}}).body;
  EXPECT_THAT(form, HasSubstr("name=\"staff\" size=\"20\" maxlength=\"50\" class=\"middletext\" value=\"Keeper\""));
  // The form shows the keeper's display name beside the user name, with its quote escaped so that
  // it cannot end the attribute.
  EXPECT_THAT(form, HasSubstr("value=\"库管&quot;员\""));
  EXPECT_THAT(form, HasSubstr("name=\"CSID\" value=\"" + std::to_string(id) + "\""));
  const Reply saved = post("/material/MaterialStoreRoomEdit.asp",
                           {{"CSID", std::to_string(id)}, {"StoreRoom", "新"}, {"staff", "0"}}, {{"save", "MaterialStoreRoomEdit"}});
  EXPECT_THAT(saved.body, HasSubstr("alert(\"修改库房成功\")"));
  EXPECT_EQ(scalar("SELECT StoreRoom FROM CS_MaterialRoom").toText(), "新");
  EXPECT_EQ(scalar("SELECT HandleMan FROM CS_MaterialRoom").toText(), "0");
  const std::string gone = "alert(\"对不起，您要修改的库房已经不存在。\")";
  // An unknown key, a key that is no number and an empty key all get the same answer, both when
  // the form is opened and when it is saved.
  for (const char* key : {"9999", "x", ""}) {
    EXPECT_THAT(get("/material/MaterialStoreRoomEdit.asp", {{"CSID", key}}).body, HasSubstr(gone)) << key;
    EXPECT_THAT(post("/material/MaterialStoreRoomEdit.asp", {{"CSID", key}, {"StoreRoom", "x"}, {"staff", ""}},
                     {{"save", "MaterialStoreRoomEdit"}}).body,
                HasSubstr(gone)) << key;
  }
  // A save for a room that is gone must not insert one; only the room made at the start is left.
  EXPECT_EQ(count(), 1);
}

TEST_F(Rooms, DeleteLeavesLinesAndKeysAreNotReused) {
  const long long a = room("甲");
  // A bill line that refers to the room, to see what the delete does to it.
  exec("INSERT INTO CS_MaterialVar (CS_Number, OrderCode, OutOrIn, StoreRoom) VALUES ('0101001', '1', '1', ?)", {a});
  EXPECT_EQ(get("/material/MaterialStoreRoomDelete.asp", {{"CSID", std::to_string(a)}}).location,
            "MaterialStoreRoom.asp?titlebar=" + urlEncode("库房管理"));
  EXPECT_EQ(count(), 0);
  // The line keeps the key of the deleted room, which is why keys must not be used again: a new
  // room with the old key would take over the old room's lines.
  EXPECT_EQ(scalar("SELECT StoreRoom FROM CS_MaterialVar").toInt64(), a);
  post("/material/MaterialStoreRoomAdd.asp", {{"StoreRoom", "乙"}, {"staff", ""}}, {{"action", "save"}});
  // The table was empty before this insert, so a key taken from the highest one still present
  // would fail here.
  EXPECT_GT(scalar("SELECT CSID FROM CS_MaterialRoom").toInt64(), a);
  // An empty key deletes nothing and still returns to the register.
  EXPECT_EQ(get("/material/MaterialStoreRoomDelete.asp", {{"CSID", ""}}).location,
            "MaterialStoreRoom.asp?titlebar=" + urlEncode("库房管理"));
  EXPECT_EQ(count(), 1);
}

struct PagingCase {
  int rooms;
  std::optional<std::string> start;
  long long page;
};

TEST_F(Rooms, RegisterPagesWithItsKeepers) {
  std::vector<PagingCase> cases;
  for (int n : {0, 3, 9, 10})
    for (const auto& s : std::vector<std::optional<std::string>>{std::nullopt, "0", "2", "5", "-1", "abc"}) {
      // Nine rooms a page, rounded up: 9 rooms give 1 page and 10 give 2.
      const long long pages = (n + 8) / 9;
      long long page = 1;
      // A missing start equals neither text and keeps page 1, as do "0", "-1" and "abc". "5" with
      // 10 rooms falls back to page 2; with no rooms the limit is 0 and the outer max lifts it to
      // 1.
      if (s == "2" || s == "5") page = std::max<long long>(1, std::min<long long>(std::stoll(*s), pages));
      cases.push_back({n, s, page});
    }
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.rooms) + " rooms, start " + c.start.value_or("(none)"));
    exec("DELETE FROM CS_MaterialRoom");
    // Only the first room has a keeper, posted in lower case, so the display name is looked for on
    // page 1 alone.
    for (int i = 1; i <= c.rooms; ++i) room("库房" + std::to_string(i), i == 1 ? "keeper" : "");
    testkit::Fields f;
    if (c.start) f.emplace_back("start", *c.start);
    const std::string body = post("/material/MaterialStoreRoom.asp", f).body;
    // An empty register shows its message, and the row and page checks below do not apply.
    if (c.rooms == 0) {
      EXPECT_THAT(body, HasSubstr("没有定义库房"));
      continue;
    }
    const long long shown = std::min<long long>(9, c.rooms - (c.page - 1) * 9);
    // Each listed room has one delete link, so counting the links counts the rows.
    EXPECT_EQ(occurrences(body, "MaterialStoreRoomDelete.asp?CSID="), static_cast<std::size_t>(shown));
    EXPECT_THAT(body, HasSubstr("第 " + std::to_string(c.page) + " / " + std::to_string((c.rooms + 8) / 9) + " 页"));
    if (c.page == 1) EXPECT_THAT(body, HasSubstr("<td align=\"left\" nowrap> &nbsp; 库管&quot;员</td>"));
  }
}

TEST_F(Rooms, PagesNeedTheRoomRight) {
  const long long id = room("甲");
  signIn("clerk", {"CHKFIN09"});
  EXPECT_EQ(get("/material/MaterialStoreRoom.asp").body, "");
  EXPECT_EQ(get("/material/MaterialStoreRoomAdd.asp").body, "");
  // The save and the delete are requested directly as well, since the right must hold for the
  // requests that write and not just for the forms that lead to them.
  EXPECT_EQ(post("/material/MaterialStoreRoomAdd.asp", {{"StoreRoom", "乙"}}, {{"action", "save"}}).body, "");
  EXPECT_EQ(get("/material/MaterialStoreRoomEdit.asp", {{"CSID", std::to_string(id)}}).body, "");
  EXPECT_EQ(get("/material/MaterialStoreRoomDelete.asp", {{"CSID", std::to_string(id)}}).body, "");
  EXPECT_EQ(count(), 1);
}

}  // namespace
}  // namespace lumora::materials
