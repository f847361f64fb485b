// The folder and plan right walks: the result lists the menus test, the
// failures that leave them empty, and stored trees that loop.
#include <gmock/gmock.h>

#include "runtime/access/menu_rights.h"
#include "runtime/frame/startup.h"
#include "tests/core/support/menu_fixture.h"
#include "tests/support/scripted_page.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;

// Runs one collector as the menus do and shows the walk's texts.
void walkProbe(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  // A fresh object per request, so one probe's lists cannot leak into the next.
  runtime::KeyWalk walk;
  // Any family other than "plan" runs the folder walk, a missing one included.
  if (ctx.request["family"].toText() == "plan")
    runtime::selectpmcparent(ctx, walk);
  else
    runtime::selectdocparent(ctx, walk);
  // The layout is a contract with top(), which cuts from "[Top=" to the first '|'. The line is
  // written even after a failed walk, which lets WalkFailure see what had been found by then.
  ctx.response.write("[Top=" + walk.TopKeyList + "|Walk=" + walk.WalkKey + "|Folders=" + walk.FolderKeyList +
                     "|Plans=" + walk.PlanKeyList + "]");
}

// Gives the walk tests a page registry with the probe page in it, and helpers to build folders,
// run a walk and read its result.
class MenuWalk : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    testsupport::addScriptedPage(probes_, "QuellinSystemTwo.PQwalkprobe", "/walkprobe.asp", walkProbe);
    // The environment keeps a pointer to the member, so probes_ must live as long as requests are
    // made; as part of the fixture it does.
    env_.pages = &probes_;
  }
  Reply walk(const std::string& family = "doc") { return get("/walkprobe.asp", {{"family", family}}); }
  // The result list of the last walk.
  std::string top(const Reply& r) {
    // The 5 is the length of "[Top=".
    const std::size_t from = r.body.find("[Top=") + 5;
    return r.body.substr(from, r.body.find('|', from) - from);
  }
  void folder(int key, const std::string& parent) {
    // The key is bound, but the parent is spliced into the statement as SQL text, so callers must
    // pass a valid expression such as "0" or "3".
    exec("INSERT INTO ZQ_Catalog (ZQID, CatName, ParentID) VALUES (?, 'f', " + parent + ")", {key});
  }

  runtime::PageRegistry probes_;
};

// funLists has one entry per position, each a row of codes ended by '*'. The expected result is
// written the way the walk builds it, with a '*' before each key.
struct WalkCase {
  std::string name;
  std::vector<std::string> funLists;
  std::string top;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }
class FolderWalk : public MenuWalk, public ::testing::WithParamInterface<WalkCase> {};

// Folder 5 lies under 3, 3 at the top; 6 under 5; 9 was deleted.
TEST_P(FolderWalk, ReducesTheGrantedFoldersToTheirTopmostGrantedAncestor) {
  folder(3, "0");
  folder(5, "3");
  folder(6, "5");
  signInPositions("u1", GetParam().funLists);
  const Reply r = walk();
  EXPECT_EQ(top(r), GetParam().top);
  EXPECT_THAT(r.logLines, IsEmpty());
}

// Order matters. With 5 before 3, folder 5 climbs to the granted 3 and 3 then counts for itself:
// "*3*3". With 3 first, 5 is kept as it is: "*3*5". Repeated keys are not merged, so folder 5 from
// two positions gives "*5*5". Folder 9 has no row in the tree and still appears.
INSTANTIATE_TEST_SUITE_P(Walks, FolderWalk, ::testing::Values(
    WalkCase{"NoPositions", {}, ""},
    WalkCase{"ChildBeforeParent", {"CHKDOC5*CHKDOC3*"}, "*3*3"},
    WalkCase{"ParentBeforeChild", {"CHKDOC3*CHKDOC5*"}, "*3*5"},
    WalkCase{"GrandchildMeetsTheTop", {"CHKDOC6*CHKFOU01*CHKDOC3*"}, "*3*3"},
    WalkCase{"SameFolderFromTwoPositions", {"CHKDOC5*", "CHKFOU01*CHKDOC5*"}, "*5*5"},
    WalkCase{"BareCodeAndLowerCaseCountForNothing", {"CHKDOC*chkdoc5*CHKDOO01*"}, ""},
    WalkCase{"DeletedFolderStillCounts", {"CHKDOC9*"}, "*9"},
    WalkCase{"PlanCodesAreNotFolderCodes", {"CHKPMC5*"}, ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(MenuWalk, LoopInTheStoredTreeStopsTheWalk) {
  // Folders 3 and 5 name each other as parent, so a climb that looked only for the top would never
  // end. The walk from 5 takes the granted 3 and stops, with no error logged.
  folder(3, "5");
  folder(5, "3");
  signInPositions("u1", {"CHKDOC5*CHKDOC3*"});
  const Reply r = walk();
  EXPECT_THAT(r.body, HasSubstr("[Top=*3*3|Walk=3|Folders=*|"));
  EXPECT_THAT(r.logLines, IsEmpty());
}

TEST_F(MenuWalk, OverlongChainStopsAtTheDepthLimit) {
  // Each key lies under the next higher one. The second granted key is kMaxWalkDepth + 9 steps
  // above key 1, just out of reach, and ten more folders lie above it.
  for (int key = 1; key <= runtime::kMaxWalkDepth + 20; ++key) folder(key, std::to_string(key + 1));
  signInPositions("u1", {"CHKDOC1*CHKDOC" + std::to_string(runtime::kMaxWalkDepth + 10) + "*"});
  // Without the limit the climb from 1 would meet the second key and take it.
  const Reply r = walk();
  EXPECT_EQ(top(r), "*1*" + std::to_string(runtime::kMaxWalkDepth + 10));
}

TEST_F(MenuWalk, PlanWalkUsesThePlanTreeOnly) {
  exec("INSERT INTO OA_Work_Plan (ZQID, ParentID, Name) VALUES (7, 0, 'a'), (8, 7, 'b')");
  // Plan 8 lies under 7, folder 7 under 8. The plan walk lifts 8 to 7 and then adds 7 itself:
  // "*7*7". The folder walk sees one granted key, 7, whose parent 8 is granted only as a plan, and
  // gives "*7". Each walk leaves the other family's list empty.
  folder(7, "8");  // a folder tree that would read the other way
  signInPositions("u1", {"CHKPMC8*CHKDOC7*CHKPMC7*"});
  EXPECT_THAT(walk("plan").body, HasSubstr("[Top=*7*7|Walk=7|Folders=|Plans=*]"));
  EXPECT_THAT(walk("doc").body, HasSubstr("[Top=*7|Walk=7|Folders=*|Plans=]"));
}

// The duty text is a comma-separated list of position*department items. The routine is the one the
// report must name, and top is what the walk had collected when it failed.
struct FailureCase {
  std::string name, duty, routine;
  std::string top;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
class WalkFailure : public MenuWalk, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WalkFailure, IsReportedAndLeavesWhatWasFound) {
  const FailureCase& c = GetParam();
  // Both positions exist in all cases, and the duty text decides which is reached: 40 grants a key
  // too large for the walk, 41 a folder whose parent is NULL.
  exec("INSERT INTO ZQ_DutyPower (ZQID, Department, DutyName, FunList) VALUES (40, 1, 'p', 'CHKDOC70000*')");
  exec("INSERT INTO ZQ_DutyPower (ZQID, Department, DutyName, FunList) VALUES (41, 1, 'p', 'CHKDOC12*')");
  exec("INSERT INTO ZQ_Catalog (ZQID, CatName, ParentID) VALUES (12, 'f', NULL)");
  signIn("u1");
  setDuty("u1", c.duty);
  const Reply r = walk();
  EXPECT_EQ(top(r), c.top);
  // One failure gives one log entry, and the same routine name must also reach the page. The
  // probe's output is still there, so a failed walk does not end the request.
  ASSERT_THAT(r.logLines, SizeIs(1));
  EXPECT_THAT(r.logLines[0], HasSubstr("Routine : PQwalkprobe." + c.routine));
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQwalkprobe." + c.routine));
}

// "41*1," leaves an empty item after the comma, and nothing is collected, not even from the valid
// 41 before it. In the last two cases the granted key is already known when the climb fails, so
// "*70000" and "*12" remain.
INSTANTIATE_TEST_SUITE_P(Walks, WalkFailure, ::testing::Values(
    FailureCase{"EmptyPositionItem", "41*1,", "selectdocparent", ""},
    FailureCase{"PositionKeyNotANumber", "x*1", "selectdocparent", ""},
    FailureCase{"KeyBeyondTheWalksRange", "40*1", "parentclassmy", "*70000"},
    FailureCase{"NullParent", "41*1", "getp", "*12"}),
    [](const auto& info) { return info.param.name; });

TEST_F(MenuWalk, EmptyPositionKeyIsSkipped) {
  folder(3, "0");
  signInPositions("u1", {"CHKDOC3*"});
  // Puts an item with an empty key before the real ones. Unlike the wholly empty item in
  // WalkFailure it is skipped without a report, and folder 3 from the next item is still found.
  setDuty("u1", "*1," + session().get("OADuty").toText());
  const Reply r = walk();
  EXPECT_EQ(top(r), "*3");
  EXPECT_THAT(r.logLines, IsEmpty());
}

}  // namespace
}  // namespace lumora::testkit
