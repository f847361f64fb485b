// The borrow record popup: who may open a record, the keys that name none,
// and what its nine panels show as the record goes through its states.
#include <gmock/gmock.h>

#include <map>

#include "runtime/text/html.h"
#include "testkit/cases.h"
#include "tests/library/borrow_fixture.h"

namespace lumora::borrowtest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using lumora::testkit::PrintTo;
using testkit::Reply;

// The body table of a panel, from its opening to its end.
std::string panel(const std::string& body, const std::string& id) {
  const std::size_t at = body.find("id=\"" + id + "\"");
  // Without this return, substr would throw on npos. The text matches no cell, so an expected
  // value is reported as missing along with what was found.
  if (at == std::string::npos) return "<none>";
  // Cutting at the first end mark after the id matters because labels such as 用户姓名 stand in
  // several panels, and a value from a later one must not count. If the end mark is missing, the
  // length is simply too large and the rest of the page is taken.
  return body.substr(at, body.find("</table></td></tr>", at) - at);
}

// The closing tag right after the value makes the match exact. An empty value therefore demands a
// blank cell, not just the label.
std::string cell(const std::string& label, const std::string& value) {
  return "<font color=\"#ff6000\">" + label + "</font>" + value + "</td>";
}

// Signs nobody in; each test first chooses the user whose view it needs.
class Popup : public BorrowTest {
 protected:
  Reply open(long long key) { return get("/book/Book_BorrowInfor.asp", {{"BOID", std::to_string(key)}}); }
};

struct AccessCase {
  std::string name, user;
  testkit::Rights rights;
  // Each character is one state: "45" means the records in states 4 and 5 open and the other three
  // do not.
  std::string states;  // the states in "1".."5" the user may open
};

class AccessCases : public Popup, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(AccessCases, FollowTheListsThatOfferTheRecord) {
  const AccessCase& c = GetParam();
  std::map<std::string, long long> keys;
  // The applicant case signs in as "owner", so these records also show that letter case does not
  // matter for ownership.
  for (const char* s : {"1", "2", "3", "4", "5"}) keys[s] = record("Owner", s);
  signIn(c.user, c.rights);
  for (const auto& [state, key] : keys) {
    SCOPED_TRACE(state);
    const bool may = c.states.find(state) != std::string::npos;
    const Reply r = open(key);
    // Compared with may, so the title must be missing as strictly as it must be present.
    EXPECT_EQ(r.body.find("资料借阅详细信息") != std::string::npos, may);
    if (!may) {
      EXPECT_EQ(r.body, "");
    }
  }
}

// The applicant and sa need no right at all. A desk's right opens just the states that desk works
// on: lending opens 3, return opens 4 and 5. CHKBOO01 and CHKBOO02 alone give no sight of another
// person's record.
INSTANTIATE_TEST_SUITE_P(Borrowing, AccessCases,
                         ::testing::Values(AccessCase{"Applicant", "owner", {}, "12345"},
                                           AccessCase{"ReplyDesk", "lib", {"CHKBOO03"}, "123"},
                                           AccessCase{"LendingDesk", "lib", {"CHKBOO04"}, "3"},
                                           AccessCase{"ReturnDesk", "lib", {"CHKBOO05"}, "45"},
                                           AccessCase{"BorrowingQuery", "lib", {"CHKBOO06"}, "45"},
                                           AccessCase{"Sa", "sa", {}, "12345"},
                                           AccessCase{"OtherStaff", "other", {"CHKBOO01", "CHKBOO02"}, ""}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Popup, KeysThatNameNoRecordAnswerNothing) {
  signIn("sa");
  // Text, an empty key, a number without a record and a number followed by text are answered alike
  // with an empty body. The application form differs here: its edit mode reports an error for
  // "abc".
  for (const char* key : {"abc", "", "999999", "1 OR 1=1"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(get("/book/Book_BorrowInfor.asp", {{"BOID", key}}).body, "");
  }
  EXPECT_EQ(get("/book/Book_BorrowInfor.asp").body, "");
}

TEST_F(Popup, PanelsFillAsTheRecordGoesOn) {
  person("u1", "申请人");
  person("lib", "馆员");
  signIn("sa");
  // The flags follow what record() fills in: the reply columns from state 2, the lending columns
  // from 4 and the return columns from 5. State 3 therefore shows the same panels as state 2.
  struct Case {
    std::string state;
    bool replied, lent, returned;
  } cases[] = {{"1", false, false, false}, {"2", true, false, false}, {"3", true, false, false},
               {"4", true, true, false},  {"5", true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    const Reply r = open(record("u1", c.state));
    EXPECT_THAT(panel(r.body, "inforFoundation"), HasSubstr(cell("资料名称：", "书&lt;b&gt;")));
    EXPECT_THAT(panel(r.body, "applyUser"), HasSubstr(cell("用户姓名：", "申请人")));
    EXPECT_THAT(panel(r.body, "ApplyInfo"), HasSubstr(cell("申请日期：", "2026-1-2 9:00:00")));
    // The replier's, lender's and returner's cards share their labels, so each is looked up within
    // its own panel. The comparison with the flag also fails when a name appears too early.
    EXPECT_EQ(panel(r.body, "replyUser").find(cell("用户姓名：", "馆员")) != std::string::npos, c.replied);
    EXPECT_EQ(panel(r.body, "replyInfo").find(cell("回复说明：", "<br>回复")) != std::string::npos, c.replied);
    EXPECT_EQ(panel(r.body, "lendUser").find(cell("用户姓名：", "馆员")) != std::string::npos, c.lent);
    EXPECT_EQ(panel(r.body, "lendInfo").find(cell("借阅数量：", "2")) != std::string::npos, c.lent);
    EXPECT_EQ(panel(r.body, "returnUser").find(cell("用户姓名：", "馆员")) != std::string::npos, c.returned);
    // 损坏 is the wording for the IsStatus '2' that record() writes in state 5.
    EXPECT_EQ(panel(r.body, "returnInfo").find(cell("归还状态：", "损坏")) != std::string::npos, c.returned);
    // Every body starts collapsed; the links have no address.
    EXPECT_EQ(occurrences(r.body, "style=\"display:none;\""), 9);
    EXPECT_THAT(r.body, Not(HasSubstr("href=\"#\"")));
    EXPECT_THAT(r.body, HasSubstr("<a style=\"cursor:pointer\" onclick=\"" +
                                  html::attr("document.getElementById('lendInfo').style.display=''") + "\">显示</a>"));
  }
}

TEST_F(Popup, CardsShowTheirOwnPeopleOnly) {
  person("u1", "申请人", "");
  person("lib", "同一馆员", "");
  signIn("sa");
  // The replier's account has gone; lending and return by one librarian.
  const long long key = record("u1", "5", 0, "lib");
  // Only HUser changes; JUser and GUser stay "lib", so two cards must show the same person while
  // the third finds nobody.
  exec("UPDATE Book_BorrowInfor SET HUser = 'gone' WHERE BOID = ?", {key});
  const Reply r = open(key);
  // Even the account is blank here, whereas the applicant's list still shows such an account in
  // brackets.
  EXPECT_THAT(panel(r.body, "replyUser"), HasSubstr(cell("用户账号：", "")));
  EXPECT_THAT(panel(r.body, "replyUser"), HasSubstr(cell("部门：", "")));
  EXPECT_THAT(panel(r.body, "replyUser"), Not(HasSubstr("申请人")));
  EXPECT_THAT(panel(r.body, "lendUser"), HasSubstr(cell("用户姓名：", "同一馆员")));
  EXPECT_THAT(panel(r.body, "returnUser"), HasSubstr(cell("用户姓名：", "同一馆员")));
  // person() names the department after the person with 部 added, which ties this cell to the right
  // account row.
  EXPECT_THAT(panel(r.body, "returnUser"), HasSubstr(cell("部门：", "同一馆员部")));
}

TEST_F(Popup, CardTextsAreEncodedAndPositionsNamed) {
  exec("INSERT INTO ZQ_DutyPower (ZQID, DutyName, Department, FunList) VALUES (12, '主管', 1, ''), (14, '<馆员>', 1, '')");
  // Positions are separated by commas, and the number before the star is the ZQID to look up. 12
  // and 14 are found and joined by 、, while 99 has no row and is left out without leaving an empty
  // place between them.
  person("u1", "名\"<x>", "12*3,99*3,14*3");
  exec("UPDATE ZQ_UserInfor SET Email = 'a\"b@x.cn', Address = '<地址>' WHERE UserName = 'u1'");
  signIn("sa");
  const Reply r = open(record("u1", "1"));
  const std::string card = panel(r.body, "applyUser");
  EXPECT_THAT(card, HasSubstr(cell("职务：", "主管、&lt;馆员&gt;")));
  EXPECT_THAT(card, HasSubstr(cell("用户姓名：", "名&quot;&lt;x&gt;")));
  // The quote must be encoded in both places; in the href it would otherwise end the attribute.
  EXPECT_THAT(card, HasSubstr(cell("电子信箱：", "<a href=\"mailto:a&quot;b@x.cn\">a&quot;b@x.cn</a>")));
  EXPECT_THAT(card, HasSubstr(cell("地址：", "&lt;地址&gt;")));
  // The remark keeps its line break as stored. The notes of a record are treated differently, with
  // breaks turned into <br>.
  EXPECT_THAT(card, HasSubstr(cell("备注：", "<br>备注\r\n二行")));
}

TEST_F(Popup, NotesAndSummaryInTheirDisplayForm) {
  signIn("sa");
  const long long key = record("u1", "2");
  exec("UPDATE Book_BorrowInfor SET SContent = ?, HContent = ? WHERE BOID = ?",
       {"一\r\n二  <b>", "&lt;%x%&gt;", key});
  exec("UPDATE Book_List SET Content = 'A  B', BookName = '<script>' WHERE BOID = ?", {book});
  const Reply r = open(key);
  EXPECT_THAT(panel(r.body, "ApplyInfo"), HasSubstr(cell("申请说明：", "<br>一<br>\n二&nbsp;&nbsp;&lt;b&gt;")));
  EXPECT_THAT(panel(r.body, "replyInfo"), HasSubstr("&amp;lt;%x%&amp;gt;"));
  EXPECT_THAT(panel(r.body, "inforFoundation"), HasSubstr(cell("内容简介：", "<br>A&nbsp;&nbsp;B")));
  EXPECT_THAT(r.body, HasSubstr(cell("资料名称：", "&lt;script&gt;")));
  // The raw tag may stand nowhere in the page, not just outside the material panel.
  EXPECT_THAT(r.body, Not(HasSubstr("<script>")));
}

TEST_F(Popup, MaterialThatHasGoneShowsOneAvailableCopy) {
  signIn("sa");
  const long long orphan = material("孤", 3, 1);
  const long long key = record("u1", "4", orphan);
  // The record stays and still opens, although the applicant's list would leave it out. The counts
  // stored were 3 and 1, so the 1 and 1 expected below cannot come from the deleted row; they are
  // what the panel shows without a material.
  exec("DELETE FROM Book_List WHERE BOID = ?", {orphan});
  const std::string m = panel(open(key).body, "inforFoundation");
  EXPECT_THAT(m, HasSubstr(cell("总共数量：", "1")));
  EXPECT_THAT(m, HasSubstr(cell("剩余数量：", "1")));
  EXPECT_THAT(m, HasSubstr(cell("在库状态：", "可用")));
  EXPECT_THAT(m, HasSubstr(cell("资料名称：", "")));
}

}  // namespace
}  // namespace lumora::borrowtest
