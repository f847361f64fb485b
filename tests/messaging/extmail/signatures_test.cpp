// Mail signatures: the list shows only the user's own rows and fills to a
// multiple of ten, the form hands the stored HTML to the editor, the save
// adds unless an edit names the user's own row, the delete takes the
// user's numeric keys.
#include <gmock/gmock.h>

#include "runtime/text/html.h"

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

std::size_t occurrences(const std::string& body, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t p = body.find(what); p != std::string::npos; p = body.find(what, p + 1)) ++n;
  return n;
}

class Signatures : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("writer");
  }
  long long addSignature(const std::string& owner, const std::string& title,
                         const std::string& content = "<p>此致</p>") {
    exec("INSERT INTO OA_EmailQianMing (UserName, QMTitle, QMContent) VALUES (?, ?, ?)", {owner, title, content});
    return db().lastInsertId("OA_EmailQianMing").toInt64();
  }
  long long mine() { return scalar("SELECT COUNT(*) FROM OA_EmailQianMing WHERE UserName = 'writer'").toInt64(); }
  static std::size_t fillers(const std::string& body) {
    // A filler row has a signature row's height and colours, its first cell grey.
    return occurrences(body, "<tr height=\"23\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\" onmouseout="
                             "\"this.style.backgroundColor='#ffffff'\"><td align=\"center\" bgcolor=\"#E1E1E1\">"
                             "&nbsp;&nbsp;</td><td align=\"center\">&nbsp;&nbsp;</td><td align=\"center\">&nbsp;&nbsp;"
                             "</td></tr>");
  }
};

TEST_F(Signatures, ListFillsToTenAndShowsOwnRowsOnly) {
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('writer', 5)");
  addSignature("other", "别人的签名");
  struct Case { int rows; std::size_t fillers; };
  int have = 0;
  for (const Case& c : {Case{0, 10}, Case{3, 7}, Case{10, 0}, Case{13, 7}}) {
    SCOPED_TRACE(c.rows);
    for (; have < c.rows; ++have) addSignature("writer", "签名<" + std::to_string(have) + ">");
    const Reply r = get("/OutEmail/OA_EmailSignList.asp");
    EXPECT_EQ(occurrences(r.body, "onclick=\"changechecked(this)\""), static_cast<std::size_t>(c.rows));
    EXPECT_EQ(fillers(r.body), c.fillers);
    EXPECT_THAT(r.body, Not(HasSubstr("别人的签名")));
  }
  const long long key = scalar("SELECT MIN(OAID) FROM OA_EmailQianMing WHERE UserName = 'writer'").toInt64();
  const std::string k = std::to_string(key);
  const Reply r = get("/OutEmail/OA_EmailSignList.asp");
  EXPECT_THAT(r.body, HasSubstr("<input type=\"checkbox\" id=\"check" + k + "\" name=\"check" + k + "\" value=\"on\""));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;签名&lt;0&gt;</td>"));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"OA_EmailSign.asp?AddOrEdit=edit&amp;OAID=" + k + "\">"));
  EXPECT_THAT(r.body, HasSubstr("var DeletePage = \"OA_EmailSignDel.asp\";"));
  EXPECT_EQ(session()["CurrentURL"].toText(), "OA_EmailSignList.asp");
}

TEST_F(Signatures, FormLoadsOnlyTheUsersRowIntoTheEditor) {
  const long long key = addSignature("writer", "标题\"1\"", "<b>我的签名</b>");
  const long long foreign = addSignature("other", "外", "<i>别人的</i>");
  const Reply edit = get("/OutEmail/OA_EmailSign.asp", {{"AddOrEdit", "edit"}, {"OAID", std::to_string(key)}});
  EXPECT_THAT(edit.body, HasSubstr("修改邮件签名信息"));
  EXPECT_THAT(edit.body, HasSubstr("name=\"QMTitle\" class=\"longtext\" maxlength=\"50\" value=\"标题&quot;1&quot;\""));
  EXPECT_THAT(edit.body, HasSubstr("name=\"OAID\" class=\"longtext\" maxlength=\"16\" value=\"" + std::to_string(key)));
  EXPECT_THAT(edit.body, HasSubstr("enctype=\"multipart/form-data\""));
  EXPECT_EQ(session()["MyEditContent"].toText(), "<b>我的签名</b>");

  const Reply other = get("/OutEmail/OA_EmailSign.asp", {{"AddOrEdit", "edit"}, {"OAID", std::to_string(foreign)}});
  EXPECT_THAT(other.body, HasSubstr("name=\"OAID\" class=\"longtext\" maxlength=\"16\" value=\"\""));
  EXPECT_EQ(session()["MyEditContent"].toText(), "");

  get("/OutEmail/OA_EmailSign.asp", {{"AddOrEdit", "edit"}, {"OAID", std::to_string(key)}});
  const Reply add = get("/OutEmail/OA_EmailSign.asp", {{"AddOrEdit", "add"}});
  EXPECT_THAT(add.body, HasSubstr("新建邮件签名信息"));
  EXPECT_THAT(add.body, Not(HasSubstr("name=\"OAID\"")));
  EXPECT_EQ(session()["MyEditContent"].toText(), "");  // no content of the earlier editor

  for (const char* mode : {"", "Add", "EDIT"}) EXPECT_EQ(get("/OutEmail/OA_EmailSign.asp", {{"AddOrEdit", mode}}).body, "");
  const Reply bad = get("/OutEmail/OA_EmailSign.asp", {{"AddOrEdit", "edit"}, {"OAID", "abc"}});
  EXPECT_THAT(bad.body, HasSubstr("PQOutoaemailsign.I_init"));
  EXPECT_THAT(bad.body, Not(HasSubstr("form1")));
}

TEST_F(Signatures, SaveAddsOrChangesTheUsersOwnRow) {
  const long long key = addSignature("writer", "旧");
  const long long foreign = addSignature("other", "外", "<i>外</i>");
  auto save = [&](const testkit::Fields& f) { return postMultipart("/OutEmail/OA_EmailSignDo.asp", f, {}); };

  EXPECT_EQ(save({{"AddOrEdit", "edit"}, {"OAID", std::to_string(key)}, {"QMTitle", "新"}, {"content", "<p>新</p>"}})
                .location,
            "OA_EmailSignList.asp");
  EXPECT_EQ(mine(), 1);
  EXPECT_EQ(scalar("SELECT QMContent FROM OA_EmailQianMing WHERE OAID = ?", {key}).toText(), "<p>新</p>");

  // Any other mode adds a signature of the user.
  for (const testkit::Fields& f : {testkit::Fields{{"AddOrEdit", "Edit"}, {"OAID", std::to_string(key)}},
                                   testkit::Fields{{"AddOrEdit", ""}}})
    save(f);
  EXPECT_EQ(mine(), 3);

  // An edit of another user's key, or of one deleted meanwhile, is
  // reported and stores nothing under a new key.
  const long long gone = addSignature("writer", "已删");
  exec("DELETE FROM OA_EmailQianMing WHERE OAID = ?", {gone});
  for (const long long k : {foreign, gone}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(save({{"AddOrEdit", "edit"}, {"OAID", std::to_string(k)}, {"QMTitle", "x"}}).location,
              "MessageBoxURL.asp?msg=" + url::param("对不起，您要修改的签名已经不存在。") +
                  "&url=OA_EmailSignList.asp");
  }
  EXPECT_EQ(mine(), 3);
  EXPECT_EQ(scalar("SELECT QMTitle FROM OA_EmailQianMing WHERE OAID = ?", {foreign}).toText(), "外");

  const Reply bad = save({{"AddOrEdit", "edit"}, {"OAID", ""}, {"QMTitle", "x"}});
  EXPECT_FALSE(bad.location);
  EXPECT_THAT(bad.body, HasSubstr("PQOutoaemailsignd2.I_init"));
  EXPECT_EQ(mine(), 3);

  // An empty body adds an empty signature.
  EXPECT_EQ(post("/OutEmail/OA_EmailSignDo.asp", {}).location, "OA_EmailSignList.asp");
  EXPECT_EQ(mine(), 4);
}

TEST_F(Signatures, DeleteTakesTheUsersNumericKeys) {
  const long long a = addSignature("writer", "A"), b = addSignature("writer", "B"), c = addSignature("writer", "C");
  const long long foreign = addSignature("other", "D");
  const std::string list = std::to_string(a) + "*word**" + std::to_string(b) + "*1.5*" + std::to_string(foreign);
  EXPECT_EQ(get("/OutEmail/OA_EmailSignDel.asp", {{"dellist", list}}).location, "OA_EmailSignList.asp");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_EmailQianMing WHERE OAID IN (?, ?)", {a, b}).toInt64(), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_EmailQianMing WHERE OAID IN (?, ?)", {c, foreign}).toInt64(), 2);
  const Reply empty = get("/OutEmail/OA_EmailSignDel.asp", {{"dellist", ""}});
  EXPECT_EQ(empty.body, "");
  EXPECT_FALSE(empty.location);
  EXPECT_EQ(get("/OutEmail/OA_EmailSignDel.asp", {{"dellist", "*"}}).location, "OA_EmailSignList.asp");
}

}  // namespace
}  // namespace lumora
