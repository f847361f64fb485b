// The bottom bar: the cells the monitor fills, the mail switch, the banner
// flag and the loader of the monitor.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora::testkit {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// The bar is a set of empty cells that the monitor page fills by id, so the tests check which
// cells exist and that the monitor is loaded only after them and only for a signed-in user. The
// DisPlayTime flag in the session is used up by a signed-in request.
class BottomBar : public PageTest {
 protected:
  void modules(const std::string& list) {
    // Cleared first so that exactly one module list exists.
    exec("DELETE FROM Usr_Init");
    exec("INSERT INTO Usr_Init (SysName, SystemModels) VALUES ('Lumora移动办公系统', ?)", {list});
  }
};

TEST_F(BottomBar, HoldsTheCellsTheMonitorFillsAndLoadsItLast) {
  signIn("li");
  session().set("TureName", "李<b>");
  session().set("DisPlayTime", "yes");
  const Reply r = get("/bottom.asp", {{"x", "1"}});
  for (const char* id : {"WebSource", "shortMsg", "email", "calendar", "Clock", "information"})
    EXPECT_THAT(r.body, HasSubstr(std::string("id=\"") + id + "\"")) << id;
  EXPECT_THAT(r.body, HasSubstr("用户：李&lt;b&gt;</font>"));
  EXPECT_THAT(r.body, HasSubstr("<title>系统信息栏</title>"));
  // Being last matters: the monitor writes into cells that must already be there.
  EXPECT_THAT(r.body, EndsWith("</html>\r\n<script language=\"javascript\">\r\n"
                               "parent.monitorbottom.location.href = \"sysmonitor.asp\";\r\n</script>\r\n"));
  EXPECT_EQ(session().get("DisPlayTime").toText(), "");
}

TEST_F(BottomBar, WithoutTheMailModuleNoMailCell) {
  // This list leaves mail out; the other cells must not depend on it.
  modules("CHKSSS02*");
  signIn("li");
  const Reply r = get("/bottom.asp");
  EXPECT_THAT(r.body, Not(HasSubstr("id=\"email\"")));
  EXPECT_THAT(r.body, Not(HasSubstr("邮件：")));
  EXPECT_THAT(r.body, HasSubstr("id=\"shortMsg\""));
  EXPECT_THAT(r.body, HasSubstr("id=\"calendar\""));
}

TEST_F(BottomBar, SignedOutTheMonitorIsNotLoaded) {
  session().set("DisPlayTime", "yes");
  const Reply r = get("/bottom.asp");
  EXPECT_THAT(r.body, Not(HasSubstr("sysmonitor.asp")));
  // The flag survives a signed-out request and stays available for the next signed-in one.
  EXPECT_EQ(session().get("DisPlayTime").toText(), "yes");
}

}  // namespace
}  // namespace lumora::testkit
