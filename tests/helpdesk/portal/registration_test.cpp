// The registration and profile form of the portal and its save: the modes
// and who may use them, the checks the server repeats, the stored values
// of each field type, the picture of a profile, the password kept by an
// empty pair, and one row for two registrations of one name at once.
#include <gmock/gmock.h>

#include <algorithm>
#include <thread>

#include "runtime/frame/page_runner.h"
#include "tests/helpdesk/portal/portal_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::FilePart;
using testkit::Reply;

// The url part stands unencoded here, whereas the answer to a login encodes its own. Locations are
// compared whole, so the two spellings are not interchangeable.
const std::string kSignInFirst =
    "messageboxurl.asp?msg=" + urlEncode("对不起，请首先登录系统。") + "&url=customerhome/systemfile/login.asp";
const std::string kRegistered = "MessageBoxNone.asp?msg=" + urlEncode("恭喜你，注册成功！");
const std::string kUpdated = "MessageBoxNone.asp?msg=" + urlEncode("成功更新个人资料！");
const std::string kTaken = "MessageBoxReturn.asp?msg=" + urlEncode("对不起，系统已经存在该客户名，请重新输入。");
// The length is passed because the data holds zero bytes, at which a string built from the bare
// literal would end.
const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00"
                                     "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;", 43);
// A signature and the start of a header, 16 bytes, plus 40 zeros make 56 bytes: above the limit of
// 50 that the picture test sets, below its later 1024.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16) + std::string(40, '\0');

std::string back(const std::string& msg) { return "MessageBoxReturn.asp?msg=" + urlEncode(msg); }

// Gives each test two customers and seven defined fields, one or more of every kind the tests
// post. Tests take the valid form(), change it through with(), post it with save() and read the
// row back with column().
class Registration : public testkit::PortalTest {
 protected:
  // The base is set up first because the inserts need its database. Later counts of 2 rest on the
  // two customers here, and the numbers 1 to 7 are the ones the posted names carry: zd1 is PQnote,
  // zdmonth2 belongs to PQborn, xlxl6 to PQcolour.
  void SetUp() override {
    PortalTest::SetUp();
    addCustomer("kehu01", "Old_pw1");
    addCustomer("kehu02", "Other_2");
    // Required and at most 6 long, so the form's "abc" passes, an empty value is refused and
    // "abcdefg" with its 7 characters is too long.
    field("PQnote", "字符型", 1, db::ColumnType::VarChar, {{"XSMC", "备注"}, {"bnwk", "1"}, {"zdcd", "6"}});
    field("PQborn", "日期时间型", 2, db::ColumnType::VarChar, {{"bhrq", "1"}, {"bhsj", "1"}});
    field("PQday", "日期时间型", 3, db::ColumnType::VarChar, {{"bhrq", "1"}});
    field("PQphoto", "图片型", 4, db::ColumnType::Image, {});
    field("PQsite", "下载导航型", 5, db::ColumnType::VarChar, {{"zdcd", "100"}});
    field("PQcolour", "下拉列表型", 6, db::ColumnType::VarChar, {{"zdqsz", "红&绿&蓝"}, {"yxdx", "1"}, {"cszly", "0"}});
    field("PQmail", "电子邮件型", 7, db::ColumnType::VarChar, {{"zdcd", "50"}});
  }
  // A definition of the customer table and, unless withColumn is false, its column.
  void field(const std::string& zdmc, const std::string& zdlx, double plsx, db::ColumnType type,
             const std::vector<std::pair<std::string, std::string>>& more, bool withColumn = true) {
    std::string columns = "TableName, zdmc, XSMC, zdlx, plsx, bnwk, xdcd, zdcd, bhrq, bhsj, yxdx, cszly, zdqsz";
    // Defaults: an optional field of length 20 whose label is its name without the first two
    // characters, so PQborn is shown as "born". The order must match both the column list and
    // names.
    std::vector<Value> values{"ZQ_Customer", zdmc, zdmc.substr(2), zdlx, plsx, "0", "0", "20", "0", "0", "0", "0", ""};
    const std::vector<std::string> names{"TableName", "zdmc", "XSMC", "zdlx", "plsx", "bnwk", "xdcd",
                                         "zdcd",      "bhrq", "bhsj", "yxdx", "cszly", "zdqsz"};
    // A key is looked up in names and its position used in values: {"zdcd", "6"} is found at index
    // 7 and replaces "20". A key that is not in names is dropped without a word.
    for (const auto& [k, v] : more)
      for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == k) values[i] = v;
    exec("INSERT INTO Usr_Fields (" + columns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", values);
    if (withColumn) db().addColumn("ZQ_Customer", {zdmc, type, type == db::ColumnType::VarChar ? 200 : 0});
  }
  // Passes all checks as it stands for a new account. The mode must stay the first entry, because
  // ModeCases removes it by position; zd1 is filled since its field is required, and zd7 may be
  // empty since its field is not.
  Fields form(const std::string& mode, const std::string& account = "kehu09") {
    return {{"addoreditinfo", mode}, {"UserName", account}, {"TureName", "王五"},
            {"UserPassWord", "New_pw9"}, {"PassWord", "New_pw9"}, {"EmailAddress", "wang@lumora.cn"},
            {"zd1", "abc"}, {"xlxl6", "红&蓝"}, {"zd7", ""}};
  }
  // Works on a copy: a name already in the form gets the new value in its place, a name not yet
  // there is appended. Replacing rather than adding keeps a name from being posted twice.
  static Fields with(Fields f, const Fields& changes) {
    for (const auto& [k, v] : changes) {
      bool found = false;
      for (auto& [fk, fv] : f)
        if (fk == k) fv = v, found = true;
      if (!found) f.emplace_back(k, v);
    }
    return f;
  }
  Reply save(const Fields& f, const std::vector<FilePart>& files = {}) {
    return postMultipart("/HomeNewCustomerDO.asp", f, files);
  }
  // The column name becomes part of the statement and has to be quoted by the driver, which the
  // test with a quote in the name depends on; the account is bound as a parameter.
  Value column(const std::string& account, const std::string& name) {
    return scalar("SELECT " + db().driver().quoteIdent(name) + " FROM ZQ_Customer WHERE UserName = ?", {account});
  }
  // Writes the session entry without the login page, so even an account with no row can be signed
  // in.
  void signInAs(const std::string& account) { session().set("CurrentCustomer", account); }
};

struct ModeCase {
  std::string name;
  // Without a value the parameter is left out of both requests, which is not the same as an empty
  // or unknown mode.
  std::optional<std::string> mode;
  bool signedIn;
  std::string formShows;       // in the form page; "" when it redirects
  std::string saveAnswer;      // where the save goes; "" for the error report
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class ModeCases : public Registration, public ::testing::WithParamInterface<ModeCase> {};

// Asks for the form and then posts the save in the same session, so one case covers both pages.
// The save posts kehu09 throughout: a registration must create that row, an edit must change
// kehu01 instead.
TEST_P(ModeCases, FormAndSaveByModeAndSession) {
  const ModeCase& c = GetParam();
  if (c.signedIn) signInAs("kehu01");
  const Fields query = c.mode ? Fields{{"addoreditinfo", *c.mode}} : Fields{};
  const Reply page = get("/HomeNewCustomer.asp", query);
  if (c.formShows.empty()) {
    EXPECT_EQ(page.location, kSignInFirst);
  } else {
    EXPECT_THAT(page.body, HasSubstr(c.formShows));
    // The hidden count equals the seven definitions made in SetUp.
    EXPECT_THAT(page.body, HasSubstr("<input type=\"hidden\" name=\"myzdsm\" id=\"myzdsm\" value=\"7\">"));
  }
  Fields f = form(c.mode.value_or(""), "kehu09");
  // The mode is the first entry of form(), so this posts the save without the field at all.
  if (!c.mode) f.erase(f.begin());
  const Reply saved = save(f);
  if (c.saveAnswer.empty()) {
    EXPECT_FALSE(saved.location.has_value());
    EXPECT_THAT(saved.body, HasSubstr("Routine : PQhomenewcustomer2.I_init"));
  } else {
    EXPECT_EQ(saved.location, c.saveAnswer);
  }
  // Registering does not sign the new customer in, and it leaves a customer who is signed in as he
  // was.
  EXPECT_EQ(customer(), c.signedIn ? "kehu01" : "");
  const bool registered = c.saveAnswer == kRegistered;
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_Customer WHERE UserName = 'kehu09'").toInt64(), registered ? 1 : 0);
  EXPECT_EQ(column("kehu01", "TureName").toText(), c.saveAnswer == kUpdated ? "王五" : "客户甲");
}

// The account input is empty even for a signed-in customer. Its maxlength of 16 is the limit the
// 17-character refusal goes past.
const std::string kAddAccount =
    "<input type=\"text\" name=\"UserName\" id=\"UserName\" class=\"longtext\" maxlength=\"16\" value=\"\">";

// The last two cases show that a mode other than the exact "add" or "edit" still gets a form page,
// but its save ends in the error report and stores nothing.
INSTANTIATE_TEST_SUITE_P(Portal, ModeCases, ::testing::Values(
    ModeCase{"AddSignedOut", "add", false, "<title>注册帐号</title>", kRegistered},
    ModeCase{"AddSignedInLeavesTheCustomer", "add", true, kAddAccount, kRegistered},
    ModeCase{"EditSignedOut", "edit", false, "", kSignInFirst},
    ModeCase{"EditSignedIn", "edit", true,
             "kehu01<input type=\"hidden\" name=\"UserName\" id=\"UserName\" value=\"kehu01\">", kUpdated},
    ModeCase{"CapitalAddIsNoMode", "Add", false,
             "<input type=\"hidden\" name=\"UserName\" id=\"UserName\" value=\"\">", ""},
    ModeCase{"NoMode", std::nullopt, true, "&nbsp;<img src=\"images/arrow1.gif\">&nbsp;</font>", ""}),
    [](const auto& info) { return info.param.name; });

// The changes are laid over an otherwise valid registration, so the answer can come from nothing
// but the changed fields.
struct RefusalCase {
  std::string name;
  Fields changes;
  std::string answer;
};

class RefusalCases : public Registration, public ::testing::WithParamInterface<RefusalCase> {};

// The count stays at the two customers of SetUp, so a refusal that stored a row anyway would fail
// here.
TEST_P(RefusalCases, ServerRepeatsTheFormsChecks) {
  const RefusalCase& c = GetParam();
  EXPECT_EQ(save(with(form("add"), c.changes)).location, c.answer);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_Customer").toInt64(), 2);
}

const std::string kLegal = "<br>合法字符只能是字母(a-z,A-Z)，数字(0-9)，下划线(_)。";

// Case is treated in two ways: KEHU01 counts as the existing kehu01, and SA is refused, but
// new_pw9 does not match New_pw9. The date and time cases post just some parts of field 2, and the
// bad part decides the message.
INSTANTIATE_TEST_SUITE_P(Portal, RefusalCases, ::testing::Values(
    RefusalCase{"EmptyAccount", {{"UserName", ""}}, back("请填写客户账号")},
    RefusalCase{"BlankInTheAccount", {{"UserName", "ke hu"}}, back("客户账号含有非法字符！" + kLegal)},
    RefusalCase{"ChineseAccount", {{"UserName", "客户"}}, back("客户账号含有非法字符！" + kLegal)},
    RefusalCase{"SaInAnyCase", {{"UserName", "SA"}}, back("客户账号含有非法字符！" + kLegal)},
    RefusalCase{"SeventeenCharacters", {{"UserName", std::string(17, 'k')}}, back("客户账号含有非法字符！" + kLegal)},
    RefusalCase{"DuplicateInAnotherCase", {{"UserName", "KEHU01"}}, kTaken},
    RefusalCase{"EmptyName", {{"TureName", ""}}, back("请填写客户姓名")},
    RefusalCase{"EmptyPassword", {{"UserPassWord", ""}, {"PassWord", ""}}, back("请填写密码")},
    RefusalCase{"PasswordCharacters", {{"UserPassWord", "a-b"}, {"PassWord", "a-b"}}, back("密码中含有非法字符！" + kLegal)},
    RefusalCase{"PasswordsDiffer", {{"PassWord", "new_pw9"}}, back("两次输入的密码不一致，请重新输入！")},
    RefusalCase{"NoMailAddress", {{"EmailAddress", ""}}, back("请填写正确的邮件地址！")},
    RefusalCase{"MailAddressWithoutDomain", {{"EmailAddress", "wang@lumora"}}, back("请填写正确的邮件地址！")},
    RefusalCase{"RequiredFieldEmpty", {{"zd1", ""}}, back("对不起,“备注”不能为空！")},
    RefusalCase{"FieldTooLong", {{"zd1", "abcdefg"}}, back("对不起,“备注”的有效长度为：6")},
    RefusalCase{"MonthOutOfRange", {{"zdyear2", "2024"}, {"zdmonth2", "13"}}, back("对不起,“月”的有效范围1-12。")},
    RefusalCase{"HourNoNumber", {{"zdhour2", "x"}}, back("对不起,“小时”必须为数字。")},
    RefusalCase{"FieldMailAddress", {{"zd7", "a@@b.cn"}}, back("对不起,电子邮件不合法。")}),
    [](const auto& info) { return info.param.name; });

// The password is kept as a hash: its length is no column's.
TEST_F(Registration, APasswordLongerThanEightRegistersAndSignsIn) {
  for (const std::string& password : {std::string("Abcdefgh9"), std::string(64, 'p')}) {
    SCOPED_TRACE(password.size());
    // The length makes the accounts differ, kehu9 and kehu64, since a second registration of one
    // name would be refused.
    const std::string account = "kehu" + std::to_string(password.size());
    ASSERT_EQ(save(with(form("add", account), {{"UserPassWord", password}, {"PassWord", password}})).location,
              kRegistered);
    EXPECT_EQ(customerLogin(account, password).location,
              "MessageBoxURL.asp?msg=" + urlEncode("登录成功！") + "&url=" + urlEncode("../first.htm"));
  }
}

// Date parts are padded to two digits, so 3 becomes 03, and a field without time keeps the blank
// that would precede it. The month " 3" is trimmed and padded, while the day " 3" already has two
// characters and stays, giving "2024-03- 3 ". Parts left empty are stored as zeros.
TEST_F(Registration, StoredValuesByType) {
  struct Case {
    std::string name;
    Fields changes;
    std::string column, stored;
  } cases[] = {
      {"DateOnly", {{"zdyear3", "2024"}, {"zdmonth3", "3"}, {"zdday3", "7"}}, "PQday", "2024-03-07 "},
      {"DateAndTime", {{"zdyear2", "2024"}, {"zdmonth2", "3"}, {"zdday2", "7"}, {"zdhour2", "9"},
                       {"zdminute2", "5"}, {"zdsecond2", "0"}}, "PQborn", "2024-03-07 09:05:00"},
      {"AllPartsEmpty", {}, "PQborn", "0000-00-00 00:00:00"},
      {"MonthTrimmedDayKept", {{"zdyear3", "2024"}, {"zdmonth3", " 3"}, {"zdday3", " 3"}}, "PQday", "2024-03- 3 "},
      {"ListAsPosted", {}, "PQcolour", "红&蓝"},
      {"RelativeLinkOnThisServer", {{"zd5", "file/a.zip"}}, "PQsite", "http://127.0.0.1/file/a.zip"},
      {"SecureLinkUnchanged", {{"zd5", "https://x.cn/a"}}, "PQsite", "https://x.cn/a"},
  };
  // Numbers the accounts kehu10 to kehu16, one per case, because a repeated name would be answered
  // with kTaken.
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string account = "kehu1" + std::to_string(k++);
    ASSERT_EQ(save(with(form("add", account), c.changes)).location, kRegistered);
    EXPECT_EQ(column(account, c.column).toText(), c.stored);
  }
  // kehu10 is the account of the first case; a registration stores the state 1 itself, as the form
  // posts none.
  EXPECT_EQ(column("kehu10", "AccountState").toText(), "1");
}

TEST_F(Registration, ProfileChangesOnlyTheOwnRow) {
  // The start values differ from what the save is expected to write: the link must survive an
  // empty post, and the 1 found in AccountState afterwards must come from the save.
  exec("UPDATE ZQ_Customer SET PQsite = 'http://old.cn/', AccountState = '0' WHERE UserName = 'kehu01'");
  // Taken before the save, so that hashing the empty pair would show as a changed value.
  const std::string hash = column("kehu01", "UserPassWord").toText();
  signInAs("kehu01");
  // A posted account, an empty password pair and an empty link change nothing.
  const Reply r = save(with(form("edit", "kehu02"), {{"UserPassWord", ""}, {"PassWord", ""}, {"zd5", ""}}));
  EXPECT_EQ(r.location, kUpdated);
  EXPECT_EQ(customer(), "kehu01");
  EXPECT_EQ(column("kehu01", "TureName").toText(), "王五");
  EXPECT_EQ(column("kehu01", "UserPassWord").toText(), hash);
  EXPECT_EQ(column("kehu01", "PQsite").toText(), "http://old.cn/");
  EXPECT_EQ(column("kehu01", "AccountState").toText(), "1");
  EXPECT_EQ(column("kehu02", "TureName").toText(), "客户甲");
  // A new password is stored hashed and signs in.
  ASSERT_EQ(save(form("edit")).location, kUpdated);
  // This shows merely that the plain text is not stored; the sign-in below proves that the hash
  // belongs to the new password.
  EXPECT_NE(column("kehu01", "UserPassWord").toText(), "New_pw9");
  // Drops the customer set by signInAs, so the login starts from a session without one.
  newSession();
  EXPECT_EQ(customerLogin("kehu01", "New_pw9").location->find("first.htm") != std::string::npos, true);
}

// The session names a customer who has no row. Form and save each end in the error report of their
// own routine, and the save must not create the row it fails to find.
TEST_F(Registration, ProfileOfAGoneCustomerStoresNothing) {
  signInAs("gone");
  EXPECT_THAT(get("/HomeNewCustomer.asp", {{"addoreditinfo", "edit"}}).body, HasSubstr("Routine : PQhomenewcustomer.I_init"));
  const Reply r = save(form("edit"));
  EXPECT_FALSE(r.location.has_value());
  EXPECT_THAT(r.body, HasSubstr("Routine : PQhomenewcustomer2.I_init"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_Customer").toInt64(), 2);
}

TEST_F(Registration, PictureStoredOnlyWhenItIsOneAndShownToItsCustomer) {
  signInAs("kehu01");
  ASSERT_EQ(save(form("edit"), {{"zd4", "a.gif", "image/gif", kGif}}).location, kUpdated);
  EXPECT_EQ(std::string(column("kehu01", "PQphoto").rawBytes()), kGif);
  // No file, a file that is no picture and one over the limit keep it.
  env_.settings.portalPictureBytes = 50;
  // The second file claims image/gif but holds text, so content counts and not the stated type.
  // The third has 56 bytes against the limit of 50. The profile is still saved each time; the
  // picture alone is left as it was.
  for (const FilePart& file : {FilePart{"zd4", "", "", ""}, FilePart{"zd4", "x.gif", "image/gif", "<script>"},
                               FilePart{"zd4", "big.png", "image/png", kPng}}) {
    SCOPED_TRACE(file.fileName);
    ASSERT_EQ(save(form("edit"), {file}).location, kUpdated);
    EXPECT_EQ(std::string(column("kehu01", "PQphoto").rawBytes()), kGif);
  }
  // The same PNG is accepted under a higher limit, which shows that its size was the reason
  // before.
  env_.settings.portalPictureBytes = 1024;
  ASSERT_EQ(save(form("edit"), {{"zd4", "b.png", "image/png", kPng}}).location, kUpdated);
  EXPECT_EQ(std::string(column("kehu01", "PQphoto").rawBytes()), kPng);

  const Reply page = get("/HomeNewCustomer.asp", {{"addoreditinfo", "edit"}});
  // The ampersands are escaped because the address stands in an HTML attribute. The field is named
  // without its first two characters, photo for PQphoto.
  const std::string src = "Usr_showpic.asp?CurrentUsrID=ZQ_Customer&amp;TableType=C&amp;UsrID=kehu01&amp;zdmc=photo";
  EXPECT_THAT(page.body, HasSubstr("<img src=\"" + src + "\""));
  // The account is given in capitals, so the owner must be recognised whatever the case.
  const Fields own{{"CurrentUsrID", "ZQ_Customer"}, {"TableType", "C"}, {"UsrID", "KEHU01"}, {"zdmc", "photo"}};
  EXPECT_EQ(get("/Usr_showpic.asp", own).body, kPng);
  // Another customer's picture stays closed to him.
  exec("UPDATE ZQ_Customer SET PQphoto = ? WHERE UserName = 'kehu02'", {Value::bytes(kGif)});
  const Reply other = get("/Usr_showpic.asp", with(own, {{"UsrID", "kehu02"}}));
  // kehu02 holds the GIF and kehu01 the PNG, so the body tells whose picture was sent.
  EXPECT_NE(other.body, kGif);
}

// The order 1.5 puts the definition between fields 1 and 2. It takes number 2 without being shown,
// so PQborn moves to 3 and the count rises to 8. The save does not pass over such a definition: it
// ends in the error report and leaves no row.
TEST_F(Registration, DefinitionWithoutItsColumn) {
  field("PQgone", "字符型", 1.5, db::ColumnType::VarChar, {}, false);
  const Reply page = get("/HomeNewCustomer.asp", {{"addoreditinfo", "add"}});
  EXPECT_THAT(page.body, Not(HasSubstr("myzdlx2")));
  EXPECT_THAT(page.body, HasSubstr("name=\"myzdlx3\""));
  EXPECT_THAT(page.body, HasSubstr("value=\"8\">"));
  // Numbered as the form numbers: the field after it is the third.
  Fields f = form("add");
  const Reply r = save(f);
  EXPECT_FALSE(r.location.has_value());
  EXPECT_THAT(r.body, HasSubstr("Routine : PQhomenewcustomer2.I_init"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_Customer WHERE UserName = 'kehu09'").toInt64(), 0);
}

// The order 8 puts the field behind the seven others, hence zd8. The quote is in the column name
// and in the value, so both the quoting of names and the handling of values are tried, in the
// form, the save and the reading back.
TEST_F(Registration, ColumnNameWithAQuote) {
  field("PQa'b", "字符型", 8, db::ColumnType::VarChar, {});
  EXPECT_THAT(get("/HomeNewCustomer.asp", {{"addoreditinfo", "add"}}).body, HasSubstr("name=\"zd8\""));
  ASSERT_EQ(save(with(form("add"), {{"zd8", "x'y"}})).location, kRegistered);
  EXPECT_EQ(column("kehu09", "PQa'b").toText(), "x'y");
}

// Checking for the name and then inserting it are open to a race between two requests, so one
// thread must get the row and the other the refusal for a taken name. Posted as Twin and counted
// as twin, the name is found regardless of case.
TEST_F(Registration, TwoRegistrationsOfOneNameAtOnce) {
  const Request::Init init = testkit::multipartRequest("/HomeNewCustomerDO.asp", form("add", "Twin"), {});
  std::vector<std::string> answers(2);
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&, t] {
      // Each thread has its own session, request, response and dispatcher; the environment with
      // its pages and database is what they share.
      Session browser("AT-ONCE" + std::to_string(t));
      Request request{Request::Init(init)};
      Response response;
      runtime::Dispatcher(env_, *env_.pages).run(request, response, browser);
      // Each thread writes its own element of a vector sized beforehand, so no lock is needed.
      // Without a redirect the body is kept, and a failed comparison then shows the error report.
      answers[t] = response.redirectTarget().value_or(response.body());
    });
  // Both threads must have ended before the row is counted and the answers are read.
  for (auto& th : threads) th.join();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_Customer WHERE UserName = 'twin'").toInt64(), 1);
  // Either thread may win. Sorting puts MessageBoxNone before MessageBoxReturn, so the expected
  // order is fixed.
  std::sort(answers.begin(), answers.end());
  EXPECT_EQ(answers, (std::vector<std::string>{kRegistered, kTaken}));
}

}  // namespace
}  // namespace lumora
