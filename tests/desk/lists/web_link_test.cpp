// The web link editor: addresses kept only when they can become links,
// company links guarded by the right without changing their owner, and
// the columns the form does not offer never taken from a post.
#include <gmock/gmock.h>

#include "desk/lists/pages.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;

class WebLinks : public testkit::PageTest {
 protected:
  long long link(const std::string& owner, const std::string& record, const std::string& title,
                 const std::string& img = "") {
    exec("INSERT INTO OA_WebLink (Username, RecordType, LinkTitle, LinkURL, DestWindow, imgURL, IsFull)"
         " VALUES (?, ?, ?, ?, ?, ?, ?)",
         {owner, record, title, "http://example.com/" + title, "0", img, "1"});
    return db().lastInsertId("OA_WebLink").toInt64();
  }
  // Posts a complete, valid form except for what extra changes. imgURL and IsFull are sent each
  // time on purpose, so every save also tries to set columns that the form does not offer.
  Reply save(const std::string& submit, const Fields& extra) {
    Fields f{{"submit", submit}, {"RecordType", "0"}, {"LinkTitle", "t"}, {"LinkURL", "http://a.example/"},
             {"DestWindow", "1"}, {"imgURL", "javascript:x"}, {"IsFull", "1"}};
    for (const auto& [k, v] : extra) {
      bool known = false;
      // A field already in the form is replaced in place, so no name is sent twice; a new one such
      // as OAID is added at the end.
      for (auto& [fk, fv] : f)
        if (fk == k) fv = v, known = true;
      // Appending waits until the inner loop is over, since growing the vector during a range-for
      // over it would invalidate its iterators.
      if (!known) f.emplace_back(k, v);
    }
    return post("/OA_WebLinkEdit.asp", f);
  }
  // The address is compared as a whole, so the lower-case page name and the exact text of the
  // message both count.
  static std::string box(std::string_view msg) { return "messageboxreturn.asp?msg=" + urlEncode(msg); }
};

TEST_F(WebLinks, AddKeepsOnlyLinkableAddressesAndTheOfferedFields) {
  signIn("me");
  const Reply bad = save("加", {{"LinkURL", "javascript:alert(document.cookie)"}});
  EXPECT_EQ(bad.location, box("对不起，网址只能是以 http:// 或 https:// 开头的地址或本站的地址！"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_WebLink").toInt64(), 0);
  const Reply ok = save("加", {});
  // A successful save shows the page directly; only refusals redirect.
  EXPECT_FALSE(ok.location);
  const db::Recordset rs = query("SELECT Username, imgURL, IsFull, DestWindow FROM OA_WebLink");
  EXPECT_EQ(rs["Username"].toText(), "me");
  // The post carried "javascript:x" and "1" for these two columns, yet both stay null.
  EXPECT_TRUE(rs["imgURL"].isNull());
  EXPECT_TRUE(rs["IsFull"].isNull());
  EXPECT_EQ(rs["DestWindow"].toText(), "1");
  // Creating a company link takes the right as well, not just changing one.
  EXPECT_EQ(save("加", {{"RecordType", "1"}}).location, box("对不起，您没有修改公司超级链接的权限！"));
  // The address is shown as text, never as a link of the list.
  link("me", "0", "<x>");
  const Reply list = get("/OA_WebLinkEdit.asp");
  EXPECT_THAT(list.body, HasSubstr("&lt;x&gt;"));
  EXPECT_THAT(list.body, Not(HasSubstr("href=\"http://example.com")));
}

TEST_F(WebLinks, CompanyLinksNeedTheRightAndKeepTheirOwner) {
  // The company link belongs to neither user who signs in below and has a picture, so a later
  // change of owner or picture would show.
  const long long company = link("boss", "1", "company", "pic.gif");
  const long long foreign = link("other", "0", "private");
  signIn("me");
  const Reply plain = get("/OA_WebLinkEdit.asp");
  // Without the right a company link is still listed, only without its delete link. Another user's
  // private link is not listed at all.
  EXPECT_THAT(plain.body, HasSubstr(">company<"));
  EXPECT_THAT(plain.body, Not(HasSubstr("private")));
  EXPECT_THAT(plain.body, Not(HasSubstr("DeleteOAID=" + std::to_string(company))));
  // The form sends RecordType "0" here, so declaring the row private does not help: the stored
  // scope decides.
  EXPECT_EQ(save("改", {{"OAID", std::to_string(company)}}).location, box("对不起，您没有修改公司超级链接的权限！"));
  EXPECT_EQ(get("/OA_WebLinkEdit.asp", {{"DeleteOAID", std::to_string(company)}}).location,
            box("对不起，您没有删除公司超级链接的权限！"));
  // For a private link of another user only the outcome is checked: the title must survive both
  // the change and the delete.
  save("改", {{"OAID", std::to_string(foreign)}, {"LinkTitle", "taken"}});
  get("/OA_WebLinkEdit.asp", {{"DeleteOAID", std::to_string(foreign)}});
  EXPECT_EQ(scalar("SELECT LinkTitle FROM OA_WebLink WHERE OAID = ?", {foreign}).toText(), "private");
  EXPECT_THAT(get("/OA_WebLinkEdit.asp", {{"DeleteOAID", "x"}}).body, Not(HasSubstr(" Error ")));

  // The same operations are repeated with the right, now on a link that belongs to someone else.
  signIn("keeper", {"CHKSYS12"});
  const Reply changed = save("改", {{"OAID", std::to_string(company)}, {"RecordType", "1"}, {"LinkTitle", "renamed"}});
  EXPECT_FALSE(changed.location);
  const db::Recordset rs = query("SELECT Username, LinkTitle, imgURL FROM OA_WebLink WHERE OAID = ?", {company});
  EXPECT_EQ(rs["LinkTitle"].toText(), "renamed");
  // The editor is not written in as the new owner, and the picture outlasts the imgURL value that
  // save posts.
  EXPECT_EQ(rs["Username"].toText(), "boss");
  EXPECT_EQ(rs["imgURL"].toText(), "pic.gif");
  // The right does not lift the address check.
  EXPECT_EQ(save("改", {{"OAID", std::to_string(company)}, {"LinkURL", "vbscript:x"}}).location,
            box("对不起，网址只能是以 http:// 或 https:// 开头的地址或本站的地址！"));
  get("/OA_WebLinkEdit.asp", {{"DeleteOAID", std::to_string(company)}});
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_WebLink WHERE OAID = ?", {company}).toInt64(), 0);
}

// A stored scope other than "0" is a company link (the list shows it so and
// offers no links for it): without the right it is neither changed nor
// deleted, also when the user owns it.
TEST_F(WebLinks, OwnRowOfAnotherScopeCountsAsCompanyLink) {
  // The user owns this row and the post again says RecordType "0". Only the stored "2" can cause
  // the refusals.
  const long long odd = link("me", "2", "odd");
  signIn("me");
  EXPECT_EQ(save("改", {{"OAID", std::to_string(odd)}, {"LinkTitle", "changed"}}).location,
            box("对不起，您没有修改公司超级链接的权限！"));
  EXPECT_EQ(get("/OA_WebLinkEdit.asp", {{"DeleteOAID", std::to_string(odd)}}).location,
            box("对不起，您没有删除公司超级链接的权限！"));
  EXPECT_EQ(scalar("SELECT LinkTitle FROM OA_WebLink WHERE OAID = ?", {odd}).toText(), "odd");
}

TEST_F(WebLinks, DialogFrameLoadsTheEditor) {
  // No one is signed in here, so the frame page is served without a login.
  newSession();
  EXPECT_THAT(get("/OA_WebLinkTab.asp").body, HasSubstr("src=\"OA_WebLinkedit.asp\""));
}

}  // namespace
}  // namespace lumora
