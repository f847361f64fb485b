// External mail accounts: the form shows only the user's own account and
// never a password, the save stores the password enciphered and keeps it
// when left empty, an edit of a foreign or gone key is reported, and the
// delete acts on the user's numeric keys only.
#include <gmock/gmock.h>

#include "config/quellin.h"
#include "runtime/text/html.h"
#include "platform/sys/registry.h"
#include "testkit/page_test.h"
#include "testkit/key_texts.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;

// Drives the account form, save, delete and list pages as the signed-in user "writer" and checks
// the replies, the redirects and the rows left in SA_Email. Rows that must exist beforehand go in
// through addAccount, past the save page, while account builds the fields a browser would post to
// it. Passwords that went through the save are read back with openPassword. Many checks count rows
// of the whole table, so a test that adds an account must reckon with those counts.
class MailAccounts : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("writer");
  }
  // Inserts the row directly, so EPassword holds the plain word "stored", which the form test then
  // looks for in the page. The server port is the last argument but is bound before the two flags.
  // Returns the new OAID.
  long long addAccount(const std::string& owner, const std::string& name, const std::string& keep = "0",
                       const std::string& isDefault = "0", const std::string& smtpPort = "25") {
    exec("INSERT INTO SA_Email (Username, DisName, EmailAddress, SenderName, EUsername, EPassword, POPIP, PopPort,"
         " SMTPIP, SMTPPort, IsBaoLiu, IsDefault) VALUES (?, ?, 'a@example.com', '甲', 'login', 'stored', "
         "'pop.example.com', '995', 'smtp.example.com', ?, ?, ?)",
         {owner, name, smtpPort, keep, isDefault});
    return db().lastInsertId("SA_Email").toInt64();
  }
  // The order of the fields matters to the tests: element 1 is DisName, and IsDefault is the last
  // one as long as no key is given. The password goes into both password fields alike.
  static Fields account(const std::string& mode, const std::string& key, const std::string& password) {
    Fields f{{"AddOrEdit", mode}, {"DisName", "工作<邮箱>"}, {"EmailAddress", "me@example.com"},
             {"SenderName", "张三"}, {"EUsername", "me"}, {"EPassword", password}, {"EPasswordDis", password},
             {"POPIP", "pop.example.com"}, {"PopPort", "110"}, {"SMTPIP", "smtp.example.com"},
             {"SMTPPort", "587"}, {"IsBaoLiu", "1"}, {"IsDefault", "1"}};
    // An empty key leaves the OAID field out of the post altogether; a given key becomes the last
    // field.
    if (!key.empty()) f.emplace_back("OAID", key);
    return f;
  }
  // Opens the stored text with the machine key file under the registry root, so it succeeds only
  // if the page enciphered with that same key.
  std::string openPassword(const std::string& stored) {
    return sys::Protector(env_.settings.registryRoot / config::kMachineKeyFile).unprotect(stored);
  }
  // Looks for the exact markup, with name, value and checked side by side and the tag closed right
  // after. Another attribute in between makes this false even if the button is checked.
  static bool checked(const std::string& body, const std::string& name, const std::string& value) {
    return body.find("name=\"" + name + "\" value=\"" + value + "\" checked>") != std::string::npos;
  }
};

TEST_F(MailAccounts, FormModesAndOwnRowsOnly) {
  // The last argument leaves the SMTP port empty, so the edit form below has to fill in 25 by
  // itself, while the stored POP port 995 must come through unchanged.
  const long long mine = addAccount("writer", "我的<帐号>", "1", "0", "");
  // Both flags are 1 here because the form for a foreign key must show 0 for both; a value taken
  // from this row would be noticed.
  const long long foreign = addAccount("other", "别人的帐号", "1", "1");

  const Reply add = get("/OA_EmailOption.asp", {{"AddOrEdit", "add"}});
  EXPECT_THAT(add.body, HasSubstr("新建邮件帐号信息"));
  EXPECT_THAT(add.body, HasSubstr("name=\"PopPort\" class=\"longtext\" maxlength=\"50\" value=\"110\""));
  EXPECT_THAT(add.body, HasSubstr("name=\"SMTPPort\" class=\"longtext\" maxlength=\"50\" value=\"25\""));
  EXPECT_TRUE(checked(add.body, "IsBaoLiu", "0"));
  EXPECT_TRUE(checked(add.body, "IsDefault", "0"));
  EXPECT_THAT(add.body, Not(HasSubstr("name=\"OAID\"")));
  EXPECT_THAT(add.body, HasSubstr("action=\"OA_EmailOptionDo.asp\" onsubmit=\"return check()\""));

  const Reply edit = get("/OA_EmailOption.asp", {{"AddOrEdit", "edit"}, {"OAID", std::to_string(mine)}});
  EXPECT_THAT(edit.body, HasSubstr("修改邮件帐号信息"));
  EXPECT_THAT(edit.body, HasSubstr("value=\"我的&lt;帐号&gt;\""));
  EXPECT_THAT(edit.body, HasSubstr("name=\"OAID\" value=\"" + std::to_string(mine) + "\""));
  EXPECT_THAT(edit.body, HasSubstr("name=\"SMTPPort\" class=\"longtext\" maxlength=\"50\" value=\"25\""));
  EXPECT_THAT(edit.body, HasSubstr("value=\"995\""));
  EXPECT_TRUE(checked(edit.body, "IsBaoLiu", "1"));
  EXPECT_TRUE(checked(edit.body, "IsDefault", "0"));
  EXPECT_THAT(edit.body, Not(HasSubstr("stored")));  // never the password

  // A foreign key still gets the edit form, but with an empty OAID and the default choices, and
  // without a word about the account.
  const Reply other = get("/OA_EmailOption.asp", {{"AddOrEdit", "edit"}, {"OAID", std::to_string(foreign)}});
  EXPECT_THAT(other.body, HasSubstr("修改邮件帐号信息"));
  EXPECT_THAT(other.body, HasSubstr("name=\"OAID\" value=\"\""));
  EXPECT_THAT(other.body, Not(HasSubstr("别人的帐号")));
  EXPECT_TRUE(checked(other.body, "IsBaoLiu", "0"));
  EXPECT_TRUE(checked(other.body, "IsDefault", "0"));

  // The mode is compared exactly: "Add" and "EDIT" count as unknown, just as an empty mode does,
  // and give an empty page.
  for (const char* mode : {"", "Add", "EDIT", "delete"}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(get("/OA_EmailOption.asp", {{"AddOrEdit", mode}}).body, "");
  }
}

// The form and the multi-delete name the account a key spells or none;
// text that is no number is the form's error report.
TEST_F(MailAccounts, KeysNameTheAccountTheySpellOrNone) {
  const long long mine = addAccount("writer", "宽键帐号");
  // The key texts are spelled around kWidestKey, so the account is moved to that key after the
  // insert has given it an ordinary one.
  exec("UPDATE SA_Email SET OAID = ? WHERE OAID = ?", {testkit::kWidestKey, mine});
  for (const testkit::KeyText& k : testkit::keyTexts(testkit::Reading::Form)) {
    SCOPED_TRACE(k.name);
    const Reply edit = get("/OA_EmailOption.asp", {{"AddOrEdit", "edit"}, {"OAID", k.text}});
    // k.names tells whether the text should lead to the account; the display name in the page
    // shows whether it did.
    EXPECT_EQ(edit.body.find("宽键帐号") != std::string::npos, k.names);
    EXPECT_THAT(edit.body, Not(HasSubstr(" Error ")));
  }
  EXPECT_THAT(get("/OA_EmailOption.asp", {{"AddOrEdit", "edit"}, {"OAID", "abc"}}).body,
              HasSubstr("Routine : PQoaemailoption.I_init"));
  // The list sends its keys as it wrote them: blanks name no account there.
  for (const testkit::KeyText& k : testkit::keyTexts(testkit::Reading::Link)) {
    SCOPED_TRACE(k.name);
    // A text that names the account deletes it, so each round starts over with a single row.
    exec("DELETE FROM SA_Email");
    // addAccount runs while the arguments are built, so the row is already there when the update
    // moves it to the wide key.
    exec("UPDATE SA_Email SET OAID = ? WHERE OAID = ?", {testkit::kWidestKey, addAccount("writer", "宽键帐号")});
    get("/OA_EmailOptionDel.asp", {{"dellist", "*" + k.text + "*"}});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SA_Email").toInt64(), k.names ? 0 : 1);
  }
}

// Follows one account through an add, an edit with an empty password and an edit with a new one,
// comparing the stored text after each step.
TEST_F(MailAccounts, SaveEnciphersThePasswordAndKeepsItWhenLeftEmpty) {
  const Reply added = post("/OA_EmailOptionDo.asp", account("add", "", "秘密pw"));
  EXPECT_EQ(added.location, "ZQ_EmailOption.asp");
  db::Recordset rs = query("SELECT * FROM SA_Email WHERE Username = 'writer'");
  ASSERT_FALSE(rs.eof());
  const std::string key = rs["OAID"].toText();
  const std::string stored = rs["EPassword"].toText();
  // The stored text must differ from the typed one, carry the mark of a protected value and open
  // to the typed password again.
  EXPECT_NE(stored, "秘密pw");
  EXPECT_TRUE(sys::Protector::isProtected(stored));
  EXPECT_EQ(openPassword(stored), "秘密pw");
  EXPECT_EQ(rs["DisName"].toText(), "工作<邮箱>");
  EXPECT_EQ(rs["SMTPPort"].toText(), "587");
  EXPECT_EQ(rs["IsDefault"].toText(), "1");

  Fields changed = account("edit", key, "");
  // Element 1 is DisName. Changing it proves that the edit was stored although the password was
  // left empty.
  changed[1].second = "新名";
  post("/OA_EmailOptionDo.asp", changed);
  rs = query("SELECT DisName, EPassword FROM SA_Email WHERE OAID = ?", {std::stoll(key)});
  EXPECT_EQ(rs["DisName"].toText(), "新名");
  // Compares the enciphered texts themselves, so the old value must stay as it is and not be
  // enciphered anew.
  EXPECT_EQ(rs["EPassword"].toText(), stored);

  post("/OA_EmailOptionDo.asp", account("edit", key, "another"));
  EXPECT_EQ(openPassword(query("SELECT EPassword FROM SA_Email WHERE OAID = ?", {std::stoll(key)})["EPassword"].toText()),
            "another");

  // An add without a password stores an empty one.
  post("/OA_EmailOptionDo.asp", account("add", "", ""));
  // Only two accounts exist by now, so excluding the first key leaves the one just added.
  EXPECT_EQ(scalar("SELECT EPassword FROM SA_Email WHERE OAID <> ?", {std::stoll(key)}).toText(), "");
  for (const std::string& line : log_.errors()) EXPECT_THAT(line, Not(HasSubstr("秘密pw")));
}

// One default sending account per user: the account stored as default
// takes the flag from the user's others, not from other users' accounts.
TEST_F(MailAccounts, DefaultAccountIsUniquePerUser) {
  const long long first = addAccount("writer", "A", "0", "1");
  const long long foreign = addAccount("other", "B", "0", "1");
  // Returns the default accounts of all users in ascending key order. The expected lists below
  // therefore name the older key first.
  auto defaults = [&] {
    std::vector<long long> keys;
    for (const auto& row : query("SELECT OAID FROM SA_Email WHERE IsDefault = '1' ORDER BY OAID"))
      keys.push_back(row["OAID"].toInt64());
    return keys;
  };

  Fields notDefault = account("add", "", "pw");
  // The last field is IsDefault because account was called without a key.
  notDefault.back().second = "0";
  post("/OA_EmailOptionDo.asp", notDefault);
  // Storing an account that is not the default leaves the existing flags alone.
  EXPECT_EQ(defaults(), (std::vector<long long>{first, foreign}));

  post("/OA_EmailOptionDo.asp", account("add", "", "pw"));
  const long long added = scalar("SELECT MAX(OAID) FROM SA_Email").toInt64();
  // The new account is stored as default, so "first" loses its flag, while the other user's
  // account keeps its own.
  EXPECT_EQ(defaults(), (std::vector<long long>{foreign, added}));

  // An edit moves the flag as an add does: account posts IsDefault 1, so the flag goes back from
  // the added account to the first.
  post("/OA_EmailOptionDo.asp", account("edit", std::to_string(first), ""));
  EXPECT_EQ(defaults(), (std::vector<long long>{first, foreign}));
}

TEST_F(MailAccounts, EditOfAForeignOrMissingKey) {
  const long long foreign = addAccount("other", "别人的帐号");
  struct Case { std::string mode, key; };
  // Only the mode "edit" edits; any other mode adds a row of the user.
  for (const Case& c : {Case{"Edit", std::to_string(foreign)}, Case{"", "1"}, Case{"add", std::to_string(foreign)}}) {
    SCOPED_TRACE(c.mode + "/" + c.key);
    const long long before = scalar("SELECT COUNT(*) FROM SA_Email WHERE Username = 'writer'").toInt64();
    EXPECT_EQ(post("/OA_EmailOptionDo.asp", account(c.mode, c.key, "pw")).location, "ZQ_EmailOption.asp");
    // One more row for the user shows that the key sent along was ignored, even where it names
    // another user's account.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SA_Email WHERE Username = 'writer'").toInt64(), before + 1);
  }
  // An edit of another user's key, or of the user's own account deleted
  // meanwhile, is reported and stores nothing under a new key.
  const long long gone = addAccount("writer", "已删");
  // Leaves a well-formed key that once was the user's own but has no row any more.
  exec("DELETE FROM SA_Email WHERE OAID = ?", {gone});
  for (const long long key : {foreign, gone}) {
    SCOPED_TRACE(key);
    const long long before = scalar("SELECT COUNT(*) FROM SA_Email").toInt64();
    EXPECT_EQ(post("/OA_EmailOptionDo.asp", account("edit", std::to_string(key), "pw")).location,
              "MessageBoxURL.asp?msg=" + url::param("对不起，您要修改的邮件帐户已经不存在。") +
                  "&url=ZQ_EmailOption.asp");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SA_Email").toInt64(), before);
  }
  // Neither the adds that carried this key nor the refused edit may have touched the other user's
  // row.
  EXPECT_EQ(scalar("SELECT DisName FROM SA_Email WHERE OAID = ?", {foreign}).toText(), "别人的帐号");
  EXPECT_EQ(scalar("SELECT Username FROM SA_Email WHERE OAID = ?", {foreign}).toText(), "other");

  // The edit form of a missing key posts an empty key: reported, nothing stored.
  const long long before = scalar("SELECT COUNT(*) FROM SA_Email").toInt64();
  const Reply r = post("/OA_EmailOptionDo.asp", account("edit", "", "pw"));
  // Here the page ends in its error report, which names the routine, and not in the redirect used
  // for a key that has no row.
  EXPECT_FALSE(r.location);
  EXPECT_THAT(r.body, HasSubstr("PQoaemailoptiondo.I_init"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SA_Email").toInt64(), before);
}

TEST_F(MailAccounts, DeleteTakesTheUsersNumericKeys) {
  const long long a = addAccount("writer", "A"), b = addAccount("writer", "B"), c = addAccount("writer", "C");
  const long long foreign = addAccount("other", "D");
  // With the keys 1 to 4 this gives "x*1**2*1.5*4". Only 1 and 2 are whole numbers naming the
  // user's accounts; x, the empty piece and 1.5 are passed over, and 4 belongs to another user.
  const std::string list = "x*" + std::to_string(a) + "**" + std::to_string(b) + "*1.5*" + std::to_string(foreign);
  EXPECT_EQ(get("/OA_EmailOptionDel.asp", {{"dellist", list}}).location, "ZQ_EmailOption.asp");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SA_Email WHERE OAID IN (?, ?)", {a, b}).toInt64(), 0);
  // The user's third account was not in the list and the foreign one was not the user's, so both
  // remain.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SA_Email WHERE OAID IN (?, ?)", {c, foreign}).toInt64(), 2);

  // An empty list gives an empty page without a redirect, while a lone star, which holds no key
  // either, still leads back to the list.
  const Reply empty = get("/OA_EmailOptionDel.asp", {{"dellist", ""}});
  EXPECT_EQ(empty.body, "");
  EXPECT_FALSE(empty.location);
  EXPECT_EQ(get("/OA_EmailOptionDel.asp", {{"dellist", "*"}}).location, "ZQ_EmailOption.asp");
}

TEST_F(MailAccounts, SignedOutChangesNothing) {
  const long long mine = addAccount("writer", "A");
  // The account was added before the session is dropped, so the delete request names a key that
  // really exists.
  newSession();
  for (const Reply& r : {get("/OA_EmailOption.asp", {{"AddOrEdit", "add"}}),
                         post("/OA_EmailOptionDo.asp", account("add", "", "pw")),
                         get("/OA_EmailOptionDel.asp", {{"dellist", std::to_string(mine)}})}) {
    EXPECT_THAT(r.body, HasSubstr("default.htm"));
    EXPECT_FALSE(r.location);
  }
  // The one row left proves both that the post added nothing and that the delete removed nothing.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SA_Email").toInt64(), 1);
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

TEST_F(MailAccounts, ListShowsOwnAccountsWithTheDefaultFlag) {
  // The foreign account is a default one, so it would also upset the count of default flags below
  // if the list showed it.
  addAccount("other", "别人的帐号", "0", "1");
  // A blank row has an account row's height and colours, its first cell grey.
  const std::string blank4 =
      "<tr height=\"23\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\" onmouseout=\"this.style."
      "backgroundColor='#ffffff'\"><td align=\"center\" bgcolor=\"#E1E1E1\">&nbsp;&nbsp;</td><td align=\"center\">"
      "&nbsp;&nbsp;</td><td align=\"center\">&nbsp;&nbsp;</td><td align=\"center\">&nbsp;&nbsp;</td></tr>";
  auto count = [](const std::string& body, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t p = body.find(what); p != std::string::npos; p = body.find(what, p + 1)) ++n;
    return n;
  };
  // Blank rows fill the last page of ten: 3 accounts need 7, 10 need none and 11 need 9 to reach
  // 20. No account at all still gives 10.
  struct Case { int rows; std::size_t blanks; };
  // Carries over from case to case, since the accounts pile up; the cases must therefore be in
  // ascending order of rows.
  int have = 0;
  for (const Case& c : {Case{0, 10}, Case{3, 7}, Case{10, 0}, Case{11, 9}}) {
    SCOPED_TRACE(c.rows);
    // The first two accounts are defaults and the others have an empty flag, which the list must
    // show as "否". With 11 accounts that makes 2 and 9.
    for (; have < c.rows; ++have) addAccount("writer", "帐号<" + std::to_string(have) + ">", "0", have < 2 ? "1" : "");
    const Reply r = get("/ZQ_EmailOption.asp");
    EXPECT_EQ(count(r.body, "onclick=\"changechecked(this)\""), static_cast<std::size_t>(c.rows));
    EXPECT_EQ(count(r.body, blank4), c.blanks);
    EXPECT_THAT(r.body, Not(HasSubstr("别人的帐号")));
  }
  const Reply r = get("/ZQ_EmailOption.asp");
  EXPECT_EQ(count(r.body, "nowrap>&nbsp;是</td>"), 2u);  // two defaults both show
  EXPECT_EQ(count(r.body, "nowrap>&nbsp;否</td>"), 9u);
  EXPECT_THAT(r.body, HasSubstr("&nbsp;帐号&lt;0&gt;</td>"));
  // The smallest key belongs to the account added first, whose check box and edit link are looked
  // for next.
  const std::string k = scalar("SELECT MIN(OAID) FROM SA_Email WHERE Username = 'writer'").toText();
  EXPECT_THAT(r.body, HasSubstr("id=\"check" + k + "\" name=\"check" + k + "\" value=\"on\""));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"OA_EmailOption.asp?AddOrEdit=edit&amp;OAID=" + k + "\">"));
  EXPECT_THAT(r.body, HasSubstr("var DeletePage = \"OA_EmailOptionDel.asp\";"));
  EXPECT_THAT(r.body, HasSubstr("OA_EmailOption.asp?AddOrEdit=add"));
  // The list also leaves its own address in the session.
  EXPECT_EQ(session()["CurrentURL"].toText(), "ZQ_EmailOption.asp");
}

}  // namespace
}  // namespace lumora
