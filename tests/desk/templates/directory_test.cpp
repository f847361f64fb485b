// The staff directory: active accounts only, searched on the server with
// bound keywords, within the result, paged; and the confirm and wait pages
// before a business card is deleted.
#include <gmock/gmock.h>

#include <regex>

#include "runtime/text/html.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Fixture for the directory page: a signed-in viewer plus one account per case the tests need.
// States '1' and '2' are the ones the page lists; leaver ('3') and applicant ('0') must stay out.
// With viewer and nodept that makes six listed accounts, a number the page counts below are built
// on.
class Directory : public testkit::PageTest {
 protected:
  // The department comes first because its new id goes into the sign-in and into person(). That id
  // is read straight after the insert, before another insert can replace it. nodept points at
  // department 999, which is not created here, so a lookup that drops unmatched rows would lose
  // it.
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO ZQ_Department (DepartName) VALUES ('研发<部>')");
    dept_ = db().lastInsertId("ZQ_Department").toInt64();
    signIn("viewer", {}, dept_);
    person("zhangsan", "张三", "男", "1");
    person("lisi", "李四", "女", "2");
    person("wangwu", "王五", "女", "2");
    person("o'neil", "欧尼尔", "男", "1");
    person("leaver", "离职者", "女", "3");
    person("applicant", "申请人", "女", "0");
    exec("INSERT INTO ZQ_UserInfor (UserName, TureName, AccountState, DepartMentID) VALUES ('nodept', '无部门', '1', 999)");
  }
  void person(const std::string& account, const std::string& name, const std::string& sex, const std::string& state) {
    exec("INSERT INTO ZQ_UserInfor (UserName, TureName, Sex, AccountState, DepartMentID, Email, Telphone)"
         " VALUES (?, ?, ?, ?, ?, ?, ?)",
         {account, name, sex, state, dept_, account + "@example.com", "010-1"});
  }
  // Sends the action apart from the form fields, as the page takes action=search to mean "list";
  // another action yields no rows.
  Reply search(const testkit::Fields& form) { return post("/ClerkAddress.asp", form, {{"action", "search"}}); }
  long long dept_ = 0;
};

// shown and hidden hold link texts, matched whole up to the closing tag, so a name that is only
// part of a longer one does not count.
struct SearchCase {
  std::string name, kind, keyword;
  std::vector<std::string> shown, hidden;
};

TEST_F(Directory, SearchesByAccountNameOrSex) {
  const SearchCase cases[] = {
      {"All", "", "", {"zhangsan", "lisi", "wangwu", "nodept", "viewer"}, {"leaver", "applicant"}},
      {"AccountPart", "UserName", "an", {"zhangsan", "wangwu"}, {"lisi"}},
      {"NamePart", "TureName", "四", {"lisi"}, {"zhangsan", "wangwu"}},
      {"SexTrimmed", "sex", " 女 ", {"lisi", "wangwu"}, {"zhangsan", "leaver", "applicant"}},
      {"QuoteIsText", "UserName", "o'n", {"o'neil"}, {"zhangsan"}},
      {"WildcardIsText", "UserName", "%", {}, {"zhangsan", "lisi"}},
      {"UnknownKindIsAll", "Password", "x", {"zhangsan", "lisi"}, {"leaver"}},
  };
  // With 20 rows a page the six listed accounts fit on one page, so an absent link comes from the
  // filter and not from paging.
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('viewer', 20)");
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = search({{"kind", c.kind}, {"keyword", c.keyword}, {"ReSearch", "new"}});
    for (const std::string& s : c.shown) EXPECT_THAT(r.body, HasSubstr(">" + s + "</a>"));
    // leaver and applicant are both 女, so the SexTrimmed row also proves that the state filter
    // still holds beside a keyword.
    for (const std::string& s : c.hidden) EXPECT_THAT(r.body, Not(HasSubstr(">" + s + "</a>")));
  }
}

TEST_F(Directory, SearchWithinResultKeepsBothTermsAcrossPages) {
  const Reply first = search({{"kind", "sex"}, {"keyword", "女"}});
  const std::string marker = "name=\"searchcondation\" value=\"";
  // The page hands its search terms on in a hidden field. Its value is cut out between the marker
  // and the next quote and posted back as it stands, with no entity decoding. Without the assert,
  // a missing field would send npos into the substr arithmetic.
  const std::size_t at = first.body.find(marker);
  ASSERT_NE(at, std::string::npos);
  const std::string carried = first.body.substr(at + marker.size(), first.body.find('"', at + marker.size()) - at - marker.size());
  // The carried 女 fits lisi and wangwu, and "wang" then leaves wangwu; zhangsan fits neither term.
  const Reply both = search({{"kind", "UserName"}, {"keyword", "wang"}, {"ReSearch", "result"}, {"searchcondation", carried}});
  EXPECT_THAT(both.body, HasSubstr(">wangwu</a>"));
  EXPECT_THAT(both.body, Not(HasSubstr(">lisi</a>")));
  EXPECT_THAT(both.body, Not(HasSubstr(">zhangsan</a>")));
  EXPECT_THAT(both.body, HasSubstr("value=\"result\" checked"));
  // Carried text that is SQL is only a keyword that matches nothing.
  const Reply forged = search({{"kind", ""}, {"ReSearch", "result"}, {"searchcondation", "UserName=x%27%20OR%20%271%27%3D%271"}});
  // Percent-decoded, the carried keyword reads x' OR '1'='1. zhangsan would turn up if its quote
  // closed the literal and the OR took effect.
  EXPECT_THAT(forged.body, Not(HasSubstr(">zhangsan</a>")));
}

TEST_F(Directory, TableShowsDepartmentLinksAndPagesOfNine) {
  const Reply r = get("/ClerkAddress.asp");
  EXPECT_THAT(r.body, HasSubstr("内部员工通讯录"));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;研发&lt;部&gt;</td>"));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"PeopleInforDis.asp?UserName=zhangsan\">zhangsan</a>"));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"mailto:lisi@example.com\">lisi@example.com</a>"));
  EXPECT_THAT(r.body, HasSubstr("第 1 / 1 页"));
  EXPECT_THAT(r.body, HasSubstr("value=\"new\" checked"));
  // These are added only after the one-page checks above, which need the six original accounts: 6
  // + 14 = 20.
  for (int i = 0; i < 14; ++i) person("p" + std::to_string(i), "P", "男", "2");
  // 20 active accounts at 9 a page: 3 pages, the third with 2 rows.
  const Reply third = search({{"start", "3"}});
  EXPECT_THAT(third.body, HasSubstr("第 3 / 3 页"));
  // A page number past the end falls back to the last page instead of giving an empty table.
  const Reply beyond = search({{"start", "7"}});
  EXPECT_THAT(beyond.body, HasSubstr("第 3 / 3 页"));
  const Reply only = get("/ClerkAddress.asp", {{"action", "other"}});
  EXPECT_THAT(only.body, HasSubstr("没有记录"));
  EXPECT_THAT(only.body, Not(HasSubstr("zhangsan")));
}

// Every page, the late ones too, holds the rows the whole ordered list
// holds there: by department (several accounts share one; one has none),
// then account.
TEST_F(Directory, PagesFollowTheWholeListInOrder) {
  exec("INSERT INTO ZQ_Department (DepartName) VALUES ('二部')");
  const long long second = db().lastInsertId("ZQ_Department").toInt64();
  for (int i = 0; i < 23; ++i) {
    // 7 and 23 share no factor, so i * 7 % 23 gives each of s0 to s22 once but out of order (s0,
    // s7, s14, s21, s5). Insertion order therefore cannot pass for sorted order.
    const std::string account = "s" + std::to_string((i * 7) % 23);
    exec("INSERT INTO ZQ_UserInfor (UserName, TureName, Sex, AccountState, DepartMentID) VALUES (?, 'S', '男', ?, ?)",
         {account, i % 2 ? "1" : "2", i % 3 == 0 ? Value(second) : i % 5 == 0 ? Value::null() : Value(dept_)});
  }
  // The expected list comes from the same database as the page, so the test need not assume where
  // NULL departments sort. Names go through html::text because the regex below captures escaped
  // page text.
  std::vector<std::string> whole;
  for (const auto& row : query("SELECT UserName FROM ZQ_UserInfor WHERE AccountState IN ('1', '2')"
                               " AND UserName <> '' ORDER BY DepartMentID, UserName"))
    whole.push_back(html::text(row["UserName"].toText()));
  // 6 fixture accounts + 23 new ones. At 9 a page that is 9 + 9 + 9 + 2, hence exactly four pages
  // below; a fifth request would return page four again and duplicate its rows.
  ASSERT_EQ(whole.size(), 29u);
  std::vector<std::string> paged;
  static const std::regex account(R"re(PeopleInforDis\.asp\?UserName=[^"]*">([^<]*)</a>)re");
  for (int page = 1; page <= 4; ++page) {
    const std::string body = search({{"start", std::to_string(page)}}).body;
    // The iterator points into body, so the text must be a named string that outlives the loop.
    for (std::sregex_iterator it(body.begin(), body.end(), account), end; it != end; ++it)
      paged.push_back((*it)[1]);
  }
  EXPECT_EQ(paged, whole);
}

TEST_F(Directory, CardDeleteConfirmHandsTheKeyOn) {
  newSession();  // neither page needs a login
  const Reply confirm = get("/DelAddressList.asp", {{"ZQID", "12"}, {"Name", "<b>老王</b>"}});
  EXPECT_THAT(confirm.body, HasSubstr("您确信要删除联系人：&lt;b&gt;老王&lt;/b&gt;吗？"));
  EXPECT_THAT(confirm.body, HasSubstr("action=\"DelAddressListWait.asp\""));
  EXPECT_THAT(confirm.body, HasSubstr("name=\"ZQID\" value=\"12\""));
  const Reply wait = post("/DelAddressListWait.asp", {{"ZQID", "12"}});
  EXPECT_THAT(wait.body, HasSubstr("AddressListDel.asp?ZQID=12"));
  // The key must stay one query value: unencoded, its & would start a second parameter x.
  const Reply odd = post("/DelAddressListWait.asp", {{"ZQID", "1&x=\"2"}});
  EXPECT_THAT(odd.body, HasSubstr("AddressListDel.asp?ZQID=1%26x%3D%222"));
}

}  // namespace
}  // namespace lumora
