// The transfer and application work lists: the user's room, each role's
// selection, the red numbers, the links to the pages that work a bill, and
// who may open the lists.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora::materials {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::PrintTo;

// Signs in a user who keeps two rooms, writes transfer and application lines in different states
// of handling, and checks which bills each role's work list shows and where its links lead. The
// state of a bill lies in three names on its line, that of the keeper, the receiver and finance,
// where an empty one means that step is not done. A list is chosen by its page and by the source
// sent with the request, and the list helper passes both along with the title.
class WorkLists : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO CS_MaterialRoom (StoreRoom, HandleMan) VALUES ('总库房', 'Keeper')");
    room_ = db().lastInsertId("CS_MaterialRoom").toInt64();
    // Both rooms belong to the user when case is ignored, and the pages must settle on the first,
    // 总库房. Matching by exact case would pick this second room instead.
    exec("INSERT INTO CS_MaterialRoom (StoreRoom, HandleMan) VALUES ('另一库', 'keeper')");
    other_ = db().lastInsertId("CS_MaterialRoom").toInt64();
    signIn("keeper");
  }
  void line(const std::string& kind, const std::string& order, const Value& room, const std::string& keeper,
            const std::string& receiver, const std::string& finance = "") {
    exec("INSERT INTO CS_MaterialVar (CS_Number, OutOrIn, OrderCode, CSDate, CSDateKey, StoreRoom, MaterialMan, destman,"
         " FinanceMan) VALUES ('0101001', ?, ?, '1/5/2024', ?, ?, ?, ?, ?)",
         {kind, order, Date{2024, 1, 5}, room, keeper, receiver, finance});
  }
  std::string list(const std::string& page, const std::string& source, const std::string& titlebar = "") {
    return get("/material/" + page, {{"source", source}, {"titlebar", titlebar}}).body;
  }
  long long room_ = 0, other_ = 0;
};

TEST_F(WorkLists, KeepersSeeTheirRoomsTransfersAndEveryApplication) {
  line("3", "1", room_, "", "");
  // Has a keeper's name already, so it no longer waits for the keeper.
  line("3", "2", room_, "已处理", "");
  line("3", "3", other_, "", "");
  // Applications are listed whatever their room; this one has none.
  line("5", "4", Value::null(), "", "");
  line("5", "5", other_, "", "");
  const std::string body = list("materialbillchoosekg.asp", "wzzk-kg");
  EXPECT_THAT(body, HasSubstr("物资转库<font color=\"red\">(总库房)</font>"));
  EXPECT_THAT(body, HasSubstr("&nbsp;Z1&nbsp;"));
  EXPECT_THAT(body, Not(HasSubstr("Z2")));
  EXPECT_THAT(body, Not(HasSubstr("Z3")));
  EXPECT_THAT(body, HasSubstr("&nbsp;S4&nbsp;"));
  // Red marks a bill of a room other than the user's. S4, without a room, stays unmarked.
  EXPECT_THAT(body, HasSubstr("<font color=red> S5</font>"));
  EXPECT_THAT(body, HasSubstr("href=\"materialprepare2.asp?OrderCode=1&amp;titlebar=" + urlEncode("物资调配单") +
                              "&amp;target=&amp;source=wzsq_finish\">调配</a>"));
  EXPECT_THAT(body, HasSubstr("href=\"materialapplyfinish.asp?OrderCode=4&amp;"));
}

TEST_F(WorkLists, FinanceAndManagers) {
  // The one bill that finance should see: a transfer that has its receiver but no finance name
  // yet. Each of the next four fails on some point, by receiver, finance name or kind.
  line("3", "1", room_, "", "收货人");
  line("3", "2", room_, "", "");
  line("3", "3", room_, "", "收货人", "会计");
  line("5", "4", Value::null(), "", "");
  line("3", "5", other_, "保管", "");
  // The same user with a right added, so the room found for the user is still 总库房.
  signIn("keeper", {"CHKFIN05"});
  const std::string finance = list("Materialbillchoosecw.asp", "wzzk-cw", "物资转库-<财务>");
  // The title comes from the request, so its angle brackets must arrive escaped.
  EXPECT_THAT(finance, HasSubstr("<title>物资转库-&lt;财务&gt;</title>"));
  EXPECT_THAT(finance, HasSubstr("&nbsp;Z1&nbsp;"));
  EXPECT_THAT(finance, Not(HasSubstr("Z2")));
  EXPECT_THAT(finance, Not(HasSubstr("Z3")));
  EXPECT_THAT(finance, Not(HasSubstr("S4")));
  EXPECT_THAT(finance, HasSubstr("href=\"materialpreparefinance.asp?OrderCode=1&amp;"));
  const std::string managers = list("materialbillchoosejl.asp", "wzzk-jl", "经理");
  // Managers see bills in any of these states, with or without receiver or finance name, and
  // applications too.
  for (const char* n : {"Z1", "Z2", "Z3", "S4"}) EXPECT_THAT(managers, HasSubstr(n)) << n;
  EXPECT_THAT(managers, HasSubstr("<font color=red> Z5</font>"));
  EXPECT_THAT(managers, HasSubstr("href=\"materialapplylook.asp?OrderCode=4&amp;titlebar=物资申请单&amp;target=&amp;source=wzzk-jl\">"));
}

TEST_F(WorkLists, WhoMayOpenThem) {
  // Neither a keeper nor a holder of a right, so the page stays empty.
  signIn("stranger");
  EXPECT_EQ(list("materialbillchoosekg.asp", "wzzk-kg"), "");
  signIn("stranger", {"CHKFIN11"});
  // The right opens the list even for a user without a room; the brackets for the room's name are
  // then empty.
  EXPECT_THAT(list("materialbillchoosekg.asp", "wzzk-kg"), HasSubstr("物资转库<font color=\"red\">()</font>"));
  line("5", "4", Value::null(), "", "");
  // The source, not the page, decides the selection: with finance's source the keepers' page
  // leaves out the application, and without an error.
  const std::string otherSource = list("materialbillchoosekg.asp", "wzzk-cw");
  EXPECT_THAT(otherSource, Not(HasSubstr("S4")));
  EXPECT_THAT(otherSource, Not(HasSubstr(" Error ")));
  // The same line does appear under the keepers' source, so its absence above was due to the
  // source.
  EXPECT_THAT(list("materialbillchoosekg.asp", "wzzk-kg"), HasSubstr("S4"));
  EXPECT_THAT(get("/material/materialprep.asp").body, HasSubstr("<title>Untitled Document</title>"));
}

TEST_F(WorkLists, PagerCarriesSourceAndTitle) {
  // One more than the sixteen that fit on a page, so that the link to page 2 appears.
  for (int i = 1; i <= 17; ++i) line("5", std::to_string(i), Value::null(), "", "");
  signIn("keeper", {"CHKFIN05"});
  const std::string managers = list("materialbillchoosejl.asp", "wzzk-jl", "经理&列表");
  // The & in the title must be encoded, or it would end the titlebar parameter and cut the title
  // short on the next page.
  EXPECT_THAT(managers, HasSubstr("href=\"materialbillchoosejl.asp?PageNo=2&amp;source=wzzk-jl&amp;titlebar=" +
                                  urlEncode("经理&列表") + "\">后页</a>"));
}

}  // namespace
}  // namespace lumora::materials
