// The site customisation: the one row added and then changed in place,
// blank values stored as their defaults, and the form drawn from the row.
#include <gmock/gmock.h>

#include "runtime/frame/startup.h"
#include "testkit/page_test.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Nobody is signed in by the fixture, as the rights are part of what the tests vary. stored()
// reads without a WHERE clause and so relies on the table holding a single row; check rows() where
// that is in question.
class SiteCustomisation : public PageTest {
 protected:
  Reply save(const Fields& fields) { return post("/SA_UsrInitDo.asp", fields); }
  long long rows() { return scalar("SELECT COUNT(*) FROM Usr_Init").toInt64(); }
  std::string stored(const std::string& column) {
    return scalar("SELECT " + column + " FROM Usr_Init").toText();
  }
};

// Posting no fields at all counts the same as posting blanks. The company name and address fall
// back to the environment's settings, the other columns to fixed texts and the module list to
// runtime::kDefaultSystemModels.
TEST_F(SiteCustomisation, FirstSaveOnAnEmptyTableStoresTheDefaults) {
  signIn("sa");
  const Reply reply = save({});
  EXPECT_EQ(reply.location.value_or(""),
            "MessageBoxURL.asp?msg=%E7%B3%BB%E7%BB%9F%E5%AE%A2%E6%88%B7%E5%8C%96%E6%88%90%E5%8A%9F%EF%BC%81"
            "&url=SA_UsrInit.asp");
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(stored("IncName"), env_.settings.incName);
  EXPECT_EQ(stored("IncURL"), env_.settings.incURL);
  EXPECT_EQ(stored("IncICON"), "images/earth.gif");
  EXPECT_EQ(stored("TopBgImg"), "images/topbg.gif");
  EXPECT_EQ(stored("LoginImg"), "images/pqbg1.gif");
  EXPECT_EQ(stored("LoginBgImg"), "images/pqbj.gif");
  EXPECT_EQ(stored("SysName"), "Lumora移动办公系统");
  EXPECT_EQ(stored("SystemModels"), std::string(runtime::kDefaultSystemModels));
}

// The right CHKSYS09 is enough to save. Trimming takes spaces at the ends only: "  公司 甲  " keeps
// its inner space, and the tab before the address stays. A name of three spaces trims to nothing
// and becomes the default. A module list of "*" is not blank, so it is kept instead of being
// replaced by the default list.
TEST_F(SiteCustomisation, ValuesAreTrimmedAndASecondSaveChangesTheRow) {
  signIn("u1", {"CHKSYS09"});
  save({{"IncName", "  公司 甲  "}, {"SysName", "   "}, {"SSS", "*"}, {"IncURL", "\thttp://a/"}});
  EXPECT_EQ(stored("IncName"), "公司 甲");
  EXPECT_EQ(stored("SysName"), "Lumora移动办公系统");
  EXPECT_EQ(stored("SystemModels"), "*");  // every module off
  EXPECT_EQ(stored("IncURL"), "\thttp://a/");
  // The second save must find the existing row and change it; a second insert would raise the
  // count to 2.
  save({{"IncName", "乙"}, {"SSS", " *CHKSSS01*CHKSSS03* "}});
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(stored("IncName"), "乙");
  EXPECT_EQ(stored("SystemModels"), "*CHKSSS01*CHKSSS03*");
}

// The user holds a right, but not the one for this page. Both the save and the form answer with an
// empty body, and the save sends no redirect either, so the row count is what shows that nothing
// was written.
TEST_F(SiteCustomisation, WithoutTheRightNothingIsStoredOrShown) {
  signIn("u1", {"CHKFOU01"});
  const Reply reply = save({{"IncName", "x"}});
  EXPECT_THAT(reply.body, IsEmpty());
  EXPECT_FALSE(reply.location);
  EXPECT_EQ(rows(), 0);
  EXPECT_THAT(get("/SA_UsrInit.asp").body, IsEmpty());
}

TEST_F(SiteCustomisation, FormShowsTheDefaultsWhileTheTableIsEmpty) {
  signIn("sa");
  const std::string body = get("/SA_UsrInit.asp").body;
  EXPECT_THAT(body, HasSubstr("name=\"SysName\" size=\"50\" maxlength=\"50\" class=\"longtext\" value=\"Lumora移动办公系统\""));
  EXPECT_THAT(body, HasSubstr("<img src=\"images/earth.gif\" alt=\"公司图标\">"));
  EXPECT_THAT(body, HasSubstr("name=\"TopBgImg\" size=\"50\" maxlength=\"50\" value=\"images/topbg.gif\""));
  std::size_t ticked = 0;
  // The ticked boxes all carry the id Checkbox13, so they are counted by that text. Searching on
  // from at + 1 moves past the last hit; starting at the same position again would loop forever.
  for (std::size_t at = body.find("id=\"Checkbox13\" checked"); at != std::string::npos;
       at = body.find("id=\"Checkbox13\" checked", at + 1))
    ++ticked;
  // Numbers 01 to 15 without 06 make 14, which fits the two checks below: CHKSSS15 is there and
  // CHKSSS06 is not.
  EXPECT_EQ(ticked, 14u);
  EXPECT_THAT(body, HasSubstr("name=\"CHKSSS15\" value=\"SSS\" id=\"Checkbox13\" checked></td><td width=\"50%\" nowrap>在线论坛"));
  EXPECT_THAT(body, Not(HasSubstr("CHKSSS06")));
}

// Once a row exists the form shows it as it is and fills in no defaults: the empty SysName stays
// empty. Text is escaped for HTML, so the stored quote and angle brackets come back as entities.
TEST_F(SiteCustomisation, FormShowsTheRowAsStored) {
  signIn("sa");
  // The list tries three spellings. A box is ticked only if its exact name stands between two
  // stars, as CHKSSS02 does here.
  exec("INSERT INTO Usr_Init (IncName, SysName, SystemModels, IncICON) VALUES ('\"<甲>', '', ?, 'x.gif')",
       {"*CHKSSS02*chksss03*CHKSSS04"});
  const std::string body = get("/SA_UsrInit.asp").body;
  EXPECT_THAT(body, HasSubstr("value=\"&quot;&lt;甲&gt;\""));
  EXPECT_THAT(body, HasSubstr("name=\"SysName\" size=\"50\" maxlength=\"50\" class=\"longtext\" value=\"\""));
  // The SSS field carries the stored list unchanged, including the two entries that tick no box.
  EXPECT_THAT(body, HasSubstr("name=\"SSS\" id=\"SSS\" value=\"*CHKSSS02*chksss03*CHKSSS04\""));
  EXPECT_THAT(body, HasSubstr("name=\"CHKSSS02\" value=\"SSS\" id=\"Checkbox13\" checked>"));
  EXPECT_THAT(body, HasSubstr("name=\"CHKSSS03\" value=\"SSS\" id=\"Checkbox13\">"));  // lower case ticks nothing
  EXPECT_THAT(body, HasSubstr("name=\"CHKSSS04\" value=\"SSS\" id=\"Checkbox13\">"));  // no closing star
  EXPECT_THAT(body, Not(HasSubstr("<img src=\"images/topbg.gif\"")));  // an empty column stays empty
}

}  // namespace
}  // namespace lumora::testkit
