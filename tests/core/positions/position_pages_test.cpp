// The position delete flow, the folder access window and save, and the
// position copy.
#include <gmock/gmock.h>

#include "tests/core/positions/rights_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Sends requests to the position delete, folder access and position copy pages and checks both the
// reply and the rows left in ZQ_DutyPower. SetUp builds a chain of three departments, head_ over
// branch_ over sub_, and a separate top department other_, so a test can place a position inside
// or outside an editor's reach. FolderAccess and PositionCopy derive from this fixture and add
// folders or a posting helper to the same departments. Most tests store positions, sign in with
// the rights under test, send the request and then read the table again, because a refusal shows
// as much in unchanged rows as in the reply.
class PositionPages : public PositionsTest {
 protected:
  void SetUp() override {
    PositionsTest::SetUp();
    head_ = addDepartment("总部", 0);
    // Each call returns the new department's key, which the next one takes as its parent; a parent
    // of 0 makes a top department.
    branch_ = addDepartment("分部", head_);
    sub_ = addDepartment("科室", branch_);
    other_ = addDepartment("外地", 0);
  }
  long long count(const std::string& sql, const std::vector<Value>& p = {}) { return scalar(sql, p).toInt64(); }
  long long head_ = 0, branch_ = 0, sub_ = 0, other_ = 0;
};

TEST_F(PositionPages, ConfirmAndWaitHandTheKeyOn) {
  const Reply confirm = get("/ZQ_DutyPowerDelAlert.asp", {{"ZQID", "7\"><b>"}});
  EXPECT_THAT(confirm.body, HasSubstr("您确信要删除该条职位权限对应信息吗？"));
  EXPECT_THAT(confirm.body, HasSubstr("action=\"ZQ_DutyPowerDelWait.asp\""));
  // The key is echoed into a hidden field, so its quote and angle brackets must come back encoded.
  // A raw quote would end the value attribute and let the rest of the key become markup.
  EXPECT_THAT(confirm.body, HasSubstr("name=\"ZQID\" value=\"7&quot;&gt;&lt;b&gt;\""));
  const Reply wait = post("/ZQ_DutyPowerDelWait.asp", {{"ZQID", "7"}});
  // The wait page passes the key on in a refresh of zero seconds, so the delete itself happens in
  // a third request.
  EXPECT_THAT(wait.body, HasSubstr("content=\"0;url=ZQ_DutyPowerDel.asp?ZQID=7\""));
}

TEST_F(PositionPages, DeleteRemovesTheRowAndItsRightsAtTheNextTest) {
  const long long p = addPosition(branch_, "职", "CHKHRS01*");
  // CHKHRS02 reaches the editor's own department and those below it. The editor sits in head_ and
  // the position in branch_, one level down, so the delete is allowed.
  signIn("u1", {"CHKHRS02"}, head_);
  const Reply reply = get("/ZQ_DutyPowerDel.asp", {{"ZQID", std::to_string(p)}});
  EXPECT_EQ(reply.location.value_or(""),
            "MessageBoxURL.asp?msg=%E5%88%A0%E9%99%A4%E6%93%8D%E4%BD%9C%E6%88%90%E5%8A%9F%E5%AE%8C%E6%88%90%EF%BC%81"
            "&url=DepartMentlist.asp");
  EXPECT_EQ(count("SELECT COUNT(*) FROM ZQ_DutyPower WHERE ZQID = ?", {p}), 0);
  // A second delete of the key deletes nothing and says the same.
  EXPECT_TRUE(get("/ZQ_DutyPowerDel.asp", {{"ZQID", std::to_string(p)}}).location);
}

TEST_F(PositionPages, DeleteRefusals) {
  // The position lies in other_, outside the tree under head_, so CHKHRS02 does not reach it. The
  // two cases about the key use CHKHRS01 instead, which leaves the key as the reason for the
  // refusal.
  const long long foreign = addPosition(other_, "外", "");
  struct Case {
    std::string name;
    Rights rights;
    std::string key;
  };
  const Case cases[] = {
      {"NoRight", {"CHKFOU01"}, std::to_string(foreign)},
      {"OutsideOwnDepartments", {"CHKHRS02"}, std::to_string(foreign)},
      {"KeyIsNoNumber", {"CHKHRS01"}, std::to_string(foreign) + " OR 1=1"},
      {"NoKey", {"CHKHRS01"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn("u" + c.name, c.rights, head_);
    const Reply reply = get("/ZQ_DutyPowerDel.asp", {{"ZQID", c.key}});
    // A refusal sends neither a body nor a redirect, unlike a delete, which redirects even when
    // the row is already gone.
    EXPECT_THAT(reply.body, IsEmpty());
    EXPECT_FALSE(reply.location);
    // Counted within the loop, so a row lost in one case is reported under that case's name. The
    // key with " OR 1=1" starts with the digits of this very row, and it must not be cut down to
    // them.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ZQ_DutyPower WHERE ZQID = ?", {foreign}), 1);
  }
}

class FolderAccess : public PositionPages {
 protected:
  void SetUp() override {
    PositionPages::SetUp();
    // Folder 2 lies under folder 1, for grants that reach down from an ancestor. Folder 12 is a
    // top folder whose key begins with 1, so matching a token by its beginning would mix the two
    // up.
    exec("INSERT INTO ZQ_Catalog (ZQID, CatName, ParentID) VALUES (1, '一', 0), (2, '二', 1), (12, '十二', 0)");
  }
  // Empty rights stand for the user "sa". The folder pages ask for the CatalogAuthor mark as well
  // as for rights, so a test that signs in without this helper is turned away even as "sa".
  void signInAuthor(const Rights& rights) {
    signIn(rights.empty() ? "sa" : "author", rights, head_);
    session().set("CatalogAuthor", "yes");
  }
};

TEST_F(FolderAccess, FormTicksTheFoldersTokensPerPosition) {
  // For folder 1 this position has one matching token, CHKDOS1. CHKDOC12 belongs to folder 12 and
  // must leave the CHKDOC box unticked.
  const long long p1 = addPosition(head_, "甲", "CHKDOC12*CHKDOS1*");
  const long long p2 = addPosition(sub_, "<乙>", "CHKDOP1*");
  signInAuthor({});
  const std::string body = get("/RoleList.asp", {{"type", "DOC"}, {"ZQID", "1"}}).body;
  EXPECT_THAT(body, HasSubstr("name=\"DOCID\" value=\"1\""));
  const std::string id1 = std::to_string(p1), id2 = std::to_string(p2);
  EXPECT_THAT(body, HasSubstr("name=\"CHKDOC" + id1 + "\" value=\"DOC\">目录维护"));  // 12 is not 1
  EXPECT_THAT(body, HasSubstr("name=\"CHKDOS" + id1 + "\" checked value=\"DOS\">查阅"));
  EXPECT_THAT(body, HasSubstr("name=\"CHKDOP" + id2 + "\" checked value=\"DOP\">发布"));
  EXPECT_THAT(body, HasSubstr("&lt;乙&gt;"));
  // Top departments 30 pixels in, each level 30 more.
  EXPECT_THAT(body, HasSubstr("<td width=\"30\">&nbsp;</td>"));
  // sub_ is two levels below the top department head_, so its indent is 30 + 2 * 30 = 90.
  EXPECT_THAT(body, HasSubstr("<td width=\"90\">&nbsp;</td>"));
  EXPECT_LT(body.find("id=Out" + std::to_string(head_) + "i"), body.find("id=Out" + std::to_string(sub_) + "i"));
}

TEST_F(FolderAccess, OnlyAdministratorsOfTheFolderOpenIt) {
  struct Case {
    std::string name;
    Rights rights;
    bool author;
    std::string folder;
    bool opens;
  };
  // Folder 2 opens with the catalogue right or with a grant on its parent, folder 1. CHKDOC12
  // names neither folder 2 nor an ancestor of it. The NotAnAuthor case repeats the first one
  // without the session mark, so the mark alone decides it.
  const Case cases[] = {
      {"CatalogRight", {"CHKDOO01"}, true, "2", true},
      {"GrantOnAnAncestor", {"CHKDOC1"}, true, "2", true},
      {"GrantElsewhere", {"CHKDOC12"}, true, "2", false},
      {"NotAnAuthor", {"CHKDOO01"}, false, "2", false},
      {"FolderIsNoNumber", {"CHKDOO01"}, true, "2 OR 1=1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn("u" + c.name, c.rights, head_);
    session().set("CatalogAuthor", c.author ? "yes" : "");
    const Reply reply = get("/RoleList.asp", {{"ZQID", c.folder}});
    EXPECT_EQ(reply.body.find("<form") != std::string::npos, c.opens);
    EXPECT_THAT(reply.logLines, IsEmpty());
  }
}

struct RewriteCase {
  std::string name, stored, roleListOf;  // roleListOf: marks for the position, "C1P0S1"
  std::string expected;
};

TEST_F(FolderAccess, SaveRewritesTheFoldersTokensOnly) {
  // A mark of 1 adds the folder's token unless it is there, and 0 removes every occurrence. In the
  // first case P0 takes CHKDOP1 out, then C1 and S1 append CHKDOC1 and CHKDOS1 behind the
  // untouched CHKFOU01. A position without marks in the post keeps its list, which differs from
  // one whose marks are all 0.
  const RewriteCase cases[] = {
      {"GrantAppendsInOrder", "CHKFOU01*CHKDOP1*", "C1P0S1", "CHKFOU01*CHKDOC1*CHKDOS1*"},
      {"PresentTokenNotAddedAgain", "CHKDOC1*", "C1P0S0", "CHKDOC1*"},
      {"WithdrawRemovesRepeats", "CHKDOS1*CHKFOU01*CHKDOS1*", "C0P0S0", "CHKFOU01*"},
      {"OtherFoldersStay", "CHKDOC12*CHKDOC11*", "C0P0S0", "CHKDOC12*CHKDOC11*"},
      {"EmptyListGetsTheGrants", "", "C0P1S0", "CHKDOP1*"},
      {"NotOnTheFormKeepsItsRights", "CHKDOC1*", "", "CHKDOC1*"},
  };
  signInAuthor({});
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case adds its own position to the same database; those of earlier cases are not named
    // in the later posts.
    const long long p = addPosition(head_, c.name, c.stored);
    std::string roleList = "*";
    // Reads the marks in pairs of letter and digit; an empty string gives the bare "*". For
    // position 5, "C1P0S1" becomes "*CHKDOC5#1*CHKDOP5#0*CHKDOS5#1*". The number in a posted name
    // is the position's key, while the number in a stored token is the folder's key, which arrives
    // in DOCID.
    for (std::size_t i = 0; i + 1 < c.roleListOf.size(); i += 2) {
      const std::string prefix = c.roleListOf[i] == 'C' ? "CHKDOC" : c.roleListOf[i] == 'P' ? "CHKDOP" : "CHKDOS";
      roleList += prefix + std::to_string(p) + "#" + c.roleListOf[i + 1] + "*";
    }
    const Reply reply = post("/RoleListDo.asp", {{"roleList", roleList}, {"DOCID", "1"}});
    EXPECT_THAT(reply.body, HasSubstr("window.location.href=\"MessageBoxCLose.asp?msg="));
    EXPECT_EQ(funListOf(p), c.expected);
  }
}

TEST_F(FolderAccess, MarksOfOnePositionNeverReachAnother) {
  signInAuthor({});
  const long long p1 = addPosition(head_, "一", "CHKDOC1*");
  exec("INSERT INTO ZQ_DutyPower (ZQID, Department, DutyName, FunList) VALUES (?, ?, '十二', '')",
       {p1 * 10 + 2, head_});
  // With p1 = 5 this is 52. A search for "CHKDOC5" without the "#" behind it would also hit the
  // "CHKDOC52#0" meant for the other position.
  const long long p12 = p1 * 10 + 2;  // its key begins with p1's
  // FunList is left out and stays Null. The post does not name this position, so the save must not
  // turn the Null into an empty text.
  exec("INSERT INTO ZQ_DutyPower (Department, DutyName) VALUES (?, 'Null')", {head_});
  const std::string list = "*CHKDOC" + std::to_string(p1) + "#1*CHKDOC" + std::to_string(p12) + "#0*CHKDOS" +
                           std::to_string(p12) + "#1*";
  post("/RoleListDo.asp", {{"roleList", list}, {"DOCID", "1"}});
  post("/RoleListDo.asp", {{"roleList", list}, {"DOCID", "1"}});  // a second save changes nothing
  EXPECT_EQ(funListOf(p1), "CHKDOC1*");
  EXPECT_EQ(funListOf(p12), "CHKDOS1*");
  EXPECT_TRUE(scalar("SELECT FunList FROM ZQ_DutyPower WHERE DutyName = 'Null'").isNull());
}

TEST_F(FolderAccess, SaveWithoutAuthorChangesNothing) {
  signIn("sa", {}, head_);
  const long long p = addPosition(head_, "职", "CHKDOC1*");
  const Reply reply = post("/RoleListDo.asp", {{"roleList", "*"}, {"DOCID", "1"}});
  // An accepted save answers with a script that opens the message page, so an empty body marks the
  // refusal.
  EXPECT_THAT(reply.body, IsEmpty());
  EXPECT_EQ(funListOf(p), "CHKDOC1*");
}

class PositionCopy : public PositionPages {
 protected:
  Reply copy(long long source, const std::string& depList, const std::string& name) {
    // The source key goes out both as a form field and in the query string. The field save=true
    // asks for the copy; a plain GET of the same page draws the form.
    return post("/ZQ_DepartDutyCopy.asp",
                {{"ZQID", std::to_string(source)}, {"save", "true"}, {"DepList", depList}, {"Dutyname", name}},
                {{"ZQID", std::to_string(source)}});
  }
  long long copies(const std::string& name) {
    return count("SELECT COUNT(*) FROM ZQ_DutyPower WHERE DutyName = ?", {name});
  }
};

TEST_F(PositionCopy, CopiesTheListIntoTheChosenDepartments) {
  signIn("sa", {}, head_);
  const long long source = addPosition(branch_, "会计", "CHKFIN01*CHKDOC3*");
  addPosition(other_, "会计", "CHKFOU01*");  // already there: kept as it is
  // Besides three real departments the list holds a word, a repeated key and an empty item, none
  // of which may cause a row or stop the rest.
  const std::string list = "*" + std::to_string(head_) + "*" + std::to_string(branch_) + "*" +
                           std::to_string(other_) + "*x*" + std::to_string(head_) + "**";
  const Reply reply = copy(source, list, "会计");
  EXPECT_THAT(reply.body, HasSubstr("职位复制成功！"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM ZQ_DutyPower WHERE Department = ? AND FunList = 'CHKFIN01*CHKDOC3*'",
                  {head_}), 1);  // twice in the list, copied once
  EXPECT_EQ(count("SELECT COUNT(*) FROM ZQ_DutyPower WHERE Department = ?", {branch_}), 1);  // its own department
  EXPECT_EQ(scalar("SELECT FunList FROM ZQ_DutyPower WHERE Department = ?", {other_}).toText(), "CHKFOU01*");
}

TEST_F(PositionCopy, ChangedNameLeavesTheSourceAlone) {
  signIn("sa", {}, head_);
  const long long source = addPosition(branch_, "会计", "CHKFIN01*");
  copy(source, "*" + std::to_string(branch_) + "*" + std::to_string(sub_) + "*", "出纳");
  // Two departments are listed, yet one row carries the new name: the source's own department gets
  // no copy even under another name.
  EXPECT_EQ(copies("出纳"), 1);
  EXPECT_EQ(scalar("SELECT DutyName FROM ZQ_DutyPower WHERE ZQID = ?", {source}).toText(), "会计");
}

TEST_F(PositionCopy, OwnDepartmentAdministratorCopiesBelowItsDepartmentOnly) {
  signIn("u1", {"CHKHRS02"}, branch_);
  const long long source = addPosition(branch_, "文员", "CHKFOU01*");
  const long long foreign = addPosition(other_, "外职", "CHKFOU01*");
  // Of the three, other_ is unrelated and head_ lies above the administrator's department; sub_
  // lies below it and gets the copy.
  copy(source, "*" + std::to_string(other_) + "*" + std::to_string(head_) + "*" + std::to_string(sub_) + "*",
       "文员");
  EXPECT_EQ(copies("文员"), 2);  // the source and the copy in the sub-department
  EXPECT_EQ(count("SELECT COUNT(*) FROM ZQ_DutyPower WHERE Department = ? AND DutyName = '文员'", {sub_}), 1);
  // A position outside its departments is not offered for copying.
  EXPECT_THAT(copy(foreign, "*" + std::to_string(sub_) + "*", "外职").body, Not(HasSubstr("职位复制成功")));
  EXPECT_EQ(copies("外职"), 1);
}

TEST_F(PositionCopy, FormTreeIdsCarryTheAncestors) {
  signIn("sa", {}, head_);
  exec("UPDATE ZQ_Department SET DepartName = ? WHERE DepartMentID = ?", {"分\"部", branch_});
  const long long source = addPosition(branch_, "<会计>", "");
  const std::string body = get("/ZQ_DepartDutyCopy.asp", {{"ZQID", std::to_string(source)}}).body;
  const std::string h = std::to_string(head_), b = std::to_string(branch_), s = std::to_string(sub_);
  // A node's id spells out its path: "H" and the key for a top department, otherwise "P" and the
  // key of each ancestor, then "PH" and its own key. With keys 1, 2 and 3 the chain reads H1,
  // P1PH2, P1P2PH3.
  EXPECT_THAT(body, HasSubstr("aux1 = generateCheckBoxF(foldersTree, \"总部\", \"" + h + "\", \"H" + h + "\");"));
  // The name stands in a script string that is later used as HTML. Its quote becomes &quot;, and
  // the ampersand is then written as \x26 for the script.
  EXPECT_THAT(body, HasSubstr("aux2 = generateCheckBoxF(aux1, \"分\\x26quot;部\", \"" + b + "\", \"P" + h + "PH" + b + "\");"));
  EXPECT_THAT(body, HasSubstr("aux3 = generateCheckBoxF(aux2, \"科室\", \"" + s + "\", \"P" + h + "P" + b + "PH" + s + "\");"));
  EXPECT_THAT(body, HasSubstr("name=\"Dutyname\" class=\"longtext\" value=\"&lt;会计&gt;\""));
  EXPECT_THAT(get("/ZQ_DepartDutyCopy.asp", {{"ZQID", "x"}}).body, Not(HasSubstr("<form")));
}

}  // namespace
}  // namespace lumora::testkit
