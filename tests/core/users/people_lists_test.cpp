// The three people lists: who may open them, whose accounts each shows,
// the departed mark and the restore, search and paging through the bar.
#include <gmock/gmock.h>

#include "testkit/page_test.h"
#include "tests/core/users/users_fixture.h"

namespace lumora::core::users {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Rights;

// Requests the three people list pages and checks the returned HTML and the stored account states.
// SetUp adds accounts that differ in state and department to the department tree of UsersTest; a
// test then signs in with chosen rights, sends a request and reads the outcome through lists() or
// state(). The tests share these seeds, so changing one account's state or department can shift
// the result of several of them.
class PeopleLists : public UsersTest {
 protected:
  void SetUp() override {
    UsersTest::SetUp();
    addUser("own1", "pw", "1", "", 1, "王一");
    addUser("sub2", "pw", "2", "", 2, "王二");
    addUser("far3", "pw", "1", "", 3, "李三");
    addUser("left1", "pw", "3", "", 1, "赵离");
    addUser("leftfar", "pw", "3", "", 3, "钱离");
    addUser("apply1", "pw", "0", "", 1, "孙申");
    addUser("applyfar", "pw", "0", "", 3, "周申");
    exec("INSERT INTO ZQ_UserInfor (UserName, AccountState, TureName) VALUES ('nodept', '1', '无部门')");
  }
  std::string state(const std::string& user) {
    return scalar("SELECT AccountState FROM ZQ_UserInfor WHERE UserName = ?", {user}).toText();
  }
  // Matches the account together with the markup around it. The bare name could also be found
  // inside a link address or a script call, and the closing < keeps apply1 from matching a longer
  // name that begins with it.
  static bool lists(const testkit::Reply& r, const std::string& account) {
    return r.body.find("&nbsp;" + account + "<") != std::string::npos ||
           r.body.find(">" + account + "</a>") != std::string::npos;
  }
};

struct RightCase {
  const char* name;
  const char* page;
  Rights rights;
  bool opens;
};

// Tries each page with two rights that open it and with rights that do not. CHKHRS05 opens the
// departed list but leaves the active list shut, and a refused request answers with an empty body.
TEST_F(PeopleLists, EachListAsksItsOwnRights) {
  const RightCase cases[] = {
      {"ActiveAll", "/PeopleList.asp", {"CHKHRS03"}, true},
      {"ActiveOwn", "/PeopleList.asp", {"CHKHRS04"}, true},
      {"ActiveNot", "/PeopleList.asp", {"CHKHRS05", "CHKHRS01"}, false},
      {"QuitAll", "/PeopleQuitList.asp", {"CHKHRS05"}, true},
      {"QuitOwn", "/PeopleQuitList.asp", {"CHKHRS06"}, true},
      {"QuitNot", "/PeopleQuitList.asp", {"CHKHRS03"}, false},
      {"QueueAll", "/PeopleRegisterList.asp", {"CHKHRS01"}, true},
      {"QueueOwn", "/PeopleRegisterList.asp", {"CHKHRS02"}, true},
      {"QueueNot", "/PeopleRegisterList.asp", {"CHKHRS03"}, false},
  };
  int n = 0;
  for (const RightCase& c : cases) {
    SCOPED_TRACE(c.name);
    signIn("admin" + std::to_string(++n), c.rights, 1);
    const auto r = get(c.page);
    if (c.opens)
      EXPECT_THAT(r.body, HasSubstr("<form name=\"searchform\""));
    else
      EXPECT_EQ(r.body, "");
  }
}

struct ScopeCase {
  const char* name;
  const char* page;
  Rights rights;
  std::vector<std::string> shown, hidden;
};

// The administrator sits in department 1. CHKHRS04 covers departments 1 and 2, so sub2 is listed
// and far3 is not. CHKHRS05 alone stops at the same branch on the departed list; once CHKHRS03 is
// held as well, leftfar from department 3 appears.
TEST_F(PeopleLists, EachListShowsItsStateWithinTheScope) {
  const ScopeCase cases[] = {
      {"ActiveAll", "/PeopleList.asp", {"CHKHRS03"},
       {"own1", "sub2", "far3", "nodept"}, {"left1", "apply1"}},
      {"ActiveSubtree", "/PeopleList.asp", {"CHKHRS04"}, {"own1", "sub2"}, {"far3", "nodept"}},
      {"QuitSubtree", "/PeopleQuitList.asp", {"CHKHRS05"}, {"left1"}, {"leftfar", "own1"}},
      {"QuitWidenedByAllPersonnel", "/PeopleQuitList.asp", {"CHKHRS06", "CHKHRS03"},
       {"left1", "leftfar"}, {"own1"}},
      {"QueueOwnDepartment", "/PeopleRegisterList.asp", {"CHKHRS02"}, {"apply1"},
       {"applyfar", "own1", "left1"}},
      {"QueueAll", "/PeopleRegisterList.asp", {"CHKHRS01", "CHKHRS03"},
       {"apply1", "applyfar"}, {"own1"}},
  };
  int n = 0;
  for (const ScopeCase& c : cases) {
    SCOPED_TRACE(c.name);
    signIn("admin" + std::to_string(++n), c.rights, 1);
    // State 9 takes the signed-in administrators off the active list, so their own rows do not mix
    // with the seeded ones.
    exec("UPDATE ZQ_UserInfor SET AccountState = '9' WHERE UserName LIKE 'admin%'");
    const auto r = get(c.page);
    for (const auto& a : c.shown) EXPECT_TRUE(lists(r, a)) << a;
    for (const auto& a : c.hidden) EXPECT_FALSE(lists(r, a)) << a;
  }
}

TEST_F(PeopleLists, SaSeesEveryDepartment) {
  signIn("sa");
  const auto r = get("/PeopleList.asp");
  for (const char* a : {"own1", "sub2", "far3", "nodept"}) EXPECT_TRUE(lists(r, a)) << a;
  // sa keeps its edit icon but has no departed or delete icon.
  EXPECT_THAT(r.body, HasSubstr("alt=\"修改员工信息\"></a>- - </td>"));
}

TEST_F(PeopleLists, ViewerWithoutDepartmentIsSentToTheMessage) {
  signIn("admin", {"CHKHRS04"});
  session().set("DepartMentID", "");
  const auto r = get("/PeopleList.asp");
  ASSERT_TRUE(r.location);
  EXPECT_THAT(*r.location, HasSubstr("MessageboxNone.asp?msg="));
}

struct MarkCase {
  const char* name;
  const char* account;
  std::string before, after;
};

// QuitUser in the list's query marks an account as departed: sub2 goes from 2 to 3. The refused
// cases keep their state and still get the normal list page, and SA in capitals shows that the
// name is recognised whatever its case.
TEST_F(PeopleLists, DepartedMarkOnlyInsideTheScope) {
  signIn("admin", {"CHKHRS04"}, 1);
  addUser("SA", "pw", "1", "", 1);
  const MarkCase cases[] = {
      {"InScope", "sub2", "2", "3"},
      {"OutOfScope", "far3", "1", "1"},
      {"Applicant", "apply1", "0", "0"},
      {"SaInAnyCase", "SA", "1", "1"},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(state(c.account), c.before);
    const auto r = get("/PeopleList.asp", {{"QuitUser", c.account}});
    EXPECT_EQ(state(c.account), c.after);
    EXPECT_THAT(r.body, HasSubstr("第 1 / 1 页"));
  }
}

// A restored account returns with state 2, so left1 goes from 3 to 2. ReturnUser leaves accounts
// that are not departed alone, and also leftfar, which lies outside the administrator's branch.
TEST_F(PeopleLists, RestoreOnlyADepartedAccountInsideTheScope) {
  signIn("admin", {"CHKHRS05"}, 1);
  const MarkCase cases[] = {
      {"Departed", "left1", "3", "2"},
      {"OutOfScope", "leftfar", "3", "3"},
      {"Active", "own1", "1", "1"},
      {"Applicant", "apply1", "0", "0"},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    get("/PeopleQuitList.asp", {{"ReturnUser", c.account}});
    EXPECT_EQ(state(c.account), c.after);
  }
  EXPECT_EQ(session()["CurrentURL"].toText(), "PeopleQuitList.asp");
}

TEST_F(PeopleLists, PagingFillsTheLastPage) {
  signIn("sa");
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('sa', 3)");
  // Leaves three active accounts for a page size of three; otherwise nodept and sa would push the
  // list on to a second page.
  exec("UPDATE ZQ_UserInfor SET AccountState = '9' WHERE UserName IN ('nodept', 'sa')");
  // own1, sub2, far3: exactly one page, then one more account.
  auto r = get("/PeopleList.asp");
  EXPECT_THAT(r.body, HasSubstr("第 1 / 1 页"));
  EXPECT_THAT(r.body, Not(HasSubstr("&nbsp;&nbsp;</td>")));
  addUser("zz", "pw", "1", "", 3);
  r = post("/PeopleList.asp", {{"start", "2"}}, {{"action", "search"}});
  EXPECT_THAT(r.body, HasSubstr("第 2 / 2 页"));
  EXPECT_TRUE(lists(r, "zz"));
  EXPECT_FALSE(lists(r, "own1"));
  // one account row, two filler rows of seven cells
  std::size_t fillers = 0;
  // ++p moves past the start of the last hit; without it find would return the same cell and the
  // loop would not end.
  for (std::size_t p = 0; (p = r.body.find("<td align=\"center\">&nbsp;&nbsp;</td>", p)) !=
                          std::string::npos;
       ++p)
    ++fillers;
  EXPECT_EQ(fillers, 14u);
}

// The searchcondation field carries the filters already applied from one request to the next, and
// a bare = means none yet. Searching names for 王 keeps 王一 and 王芳; adding sex 女 to that filter
// leaves wf alone.
TEST_F(PeopleLists, SearchWithinTheResult) {
  signIn("sa");
  addUser("wf", "pw", "1", "", 1, "王芳");
  exec("UPDATE ZQ_UserInfor SET Sex = '女' WHERE UserName = 'wf'");
  auto r = get("/PeopleList.asp");
  EXPECT_THAT(r.body, HasSubstr("name=\"searchcondation\" value=\"=\""));
  r = post("/PeopleList.asp", {{"ReSearch", "result"}, {"searchcondation", "="},
                               {"kind", "TureName"}, {"keyword", "王"}},
           {{"action", "search"}});
  EXPECT_TRUE(lists(r, "own1"));
  EXPECT_TRUE(lists(r, "wf"));
  EXPECT_FALSE(lists(r, "far3"));
  r = post("/PeopleList.asp", {{"ReSearch", "result"},
                               {"searchcondation", "=&TureName=%E7%8E%8B"},
                               {"kind", "sex"}, {"keyword", "女"}},
           {{"action", "search"}});
  EXPECT_TRUE(lists(r, "wf"));
  EXPECT_FALSE(lists(r, "own1"));
  EXPECT_THAT(r.body, HasSubstr("value=\"=&amp;TureName=%E7%8E%8B&amp;sex=%E5%A5%B3\""));
}

// Unlike the name search, where 王 finds 王一, the sex filter compares the full value, so 男 must not
// find 男性.
TEST_F(PeopleLists, QueueMatchesSexWhole) {
  signIn("sa");
  exec("UPDATE ZQ_UserInfor SET Sex = '男' WHERE UserName = 'apply1'");
  exec("UPDATE ZQ_UserInfor SET Sex = '男性' WHERE UserName = 'applyfar'");
  const auto r = get("/PeopleRegisterList.asp", {{"kind", "sex"}, {"keyword", "男"}});
  EXPECT_TRUE(lists(r, "apply1"));
  EXPECT_FALSE(lists(r, "applyfar"));
  EXPECT_THAT(r.body, HasSubstr("PeopleRegisterInfor.asp?AddOrEdit=edit&UserName=apply1"));
}

// An empty action differs from a missing one: requests without action list the accounts, while
// here the table is left out and the bar reports no records.
TEST_F(PeopleLists, OtherActionWritesTheBarAlone) {
  signIn("sa");
  for (const char* page : {"/PeopleList.asp", "/PeopleQuitList.asp", "/PeopleRegisterList.asp"}) {
    SCOPED_TRACE(page);
    const auto r = get(page, {{"action", ""}});
    EXPECT_THAT(r.body, Not(HasSubstr("<table align=\"center\"")));
    EXPECT_THAT(r.body, HasSubstr("没有记录"));
    EXPECT_THAT(r.body, HasSubstr("name=\"prevPg\" value=\"-1\""));
  }
}

TEST_F(PeopleLists, StoredTextIsEncodedWherever) {
  signIn("sa");
  addUser("x1", "pw", "1", "", 1, "<b>'\"");
  exec("UPDATE ZQ_UserInfor SET Email = 'a\"@b' WHERE UserName = 'x1'");
  const auto r = get("/PeopleList.asp");
  EXPECT_THAT(r.body, HasSubstr("&nbsp;&lt;b&gt;'&quot;</td>"));
  EXPECT_THAT(r.body, HasSubstr("href=\"mailto:a&quot;@b\""));
  // Two encodings are layered: script escaping turns < into \x3C and ' into \', then HTML encoding
  // turns the quote into &#39;. The browser undoes the HTML layer first, so without the script
  // layer the quote would end the string.
  EXPECT_THAT(r.body, HasSubstr("ClerkQuit(&#39;x1&#39;,&#39;\\x3Cb\\x3E\\&#39;\\&quot;&#39;)"));
  EXPECT_THAT(r.body, Not(HasSubstr("<b>'")));
}

}  // namespace
}  // namespace lumora::core::users
