// The request flow page: a template applied and the flow started only on a
// post, once, by those who may; the start past idle points with one
// receiving record per active handler; the chart's states and links per
// role, an ended flow all done; the maintenance right.
#include <gmock/gmock.h>

#include "helpdesk/request_flow.h"
#include "tests/helpdesk/flow/flow_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;
using lumora::testkit::PrintTo;

// The first ten characters, "/HelpDesk/", are cut off where a test compares the redirect, because
// the page answers with an address relative to its own folder.
constexpr const char* kPage = "/HelpDesk/QA_ManageSequenceDis.asp";

// Template and start go to the same page, so the posted field decides what happens: FileModel
// copies a template's points, InStream=1 starts the flow. R0 waits with points 1, 2, 4, RUN stands
// at its second of three points, END is over after two, and BARE has no points.
class FlowPage : public testkit::FlowTest {
 protected:
  Reply apply(const std::string& number, long long model) {
    return post(kPage, {{"QANumber", number}, {"FileModel", std::to_string(model)}});
  }
  Reply start(const std::string& number) { return post(kPage, {{"QANumber", number}, {"InStream", "1"}}); }
};

// R0 already had orders 1, 2, 4 before the template, the same as the template's own, so the orders
// alone don't prove a copy. The handler lists and the vanished rows of the old point keys do.
TEST_F(FlowPage, AppliedTemplateReplacesThePointsWithItsOrderAndRedirects) {
  signIn("author");
  const Reply r = apply("R0", threeSteps);
  // The redirect carries both the number and the template key, so reloading the answer repeats a
  // get and not the post that replaced the points.
  EXPECT_EQ(r.location, std::string(kPage).substr(10) + "?QANumber=R0&FileModel=" + std::to_string(threeSteps));
  EXPECT_EQ(ordersOf("R0"), (std::vector<long long>{1, 2, 4}));
  EXPECT_EQ(count("QA_Sequence", "QANumber = 'R0' AND UserList = 'a*b'"), 3);
  // The handler rows follow the copied lists; the old points' rows are gone.
  EXPECT_EQ(count("QA_PointHandler h JOIN QA_Sequence s ON s.QAID = h.PointID", "s.QANumber = 'R0'"), 6);
  // r0 still holds the keys of the points that were replaced. Rows left under such a key would
  // name handlers of a point that no longer exists.
  EXPECT_EQ(count("QA_PointHandler", "PointID = ?", {r0[0]}), 0);
  // The redirect's page shows the template selected and applies nothing.
  const Reply shown = get(kPage, {{"QANumber", "R0"}, {"FileModel", std::to_string(threeSteps)}});
  EXPECT_THAT(shown.body, HasSubstr("<option value=\"" + std::to_string(threeSteps) + "\" selected>三步</option>"));
}

// One post or get of a template against a named request, with the orders its points must have
// afterwards.
struct ApplyCase {
  std::string name;
  std::string number;
  bool posted;
  // The template keys are members of the fixture and don't exist yet when the cases are listed. A
  // function pointer puts off reading them until the test body runs with its own fixture.
  long long (*model)(const testkit::FlowTest&);
  std::vector<long long> orders;  // R0's or the named request's points afterwards
};

class ApplyCases : public FlowPage, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplyCases, ChangeThePointsOnlyOnAPostBeforeTheStart) {
  const ApplyCase& c = GetParam();
  signIn("author");
  const std::string model = std::to_string(c.model(*this));
  // Both branches send the same two fields, so the method of the request is the one difference
  // between preselecting a template and applying it.
  const Reply r = c.posted ? post(kPage, {{"QANumber", c.number}, {"FileModel", model}})
                           : get(kPage, {{"QANumber", c.number}, {"FileModel", model}});
  EXPECT_EQ(ordersOf(c.number), c.orders);
  // A number without a request gets the bare page, the same answer a stranger gets in the chart
  // cases below.
  if (c.number == "NONE") EXPECT_EQ(r.body, "<html>\n<body>\n</body>\n</html>\n");
}

// The started flows have orders that differ from the template's 1, 2, 4: RUN keeps 1, 2, 3 and END
// keeps 1, 2, so a copy by mistake would show. A template without steps still clears R0's old
// points.
INSTANTIATE_TEST_SUITE_P(
    FlowPage, ApplyCases,
    ::testing::Values(
        ApplyCase{"GetOnlyPreselects", "R0", false, [](const testkit::FlowTest& t) { return t.threeSteps; }, {1, 2, 4}},
        ApplyCase{"RunningFlowKeepsItsPoints", "RUN", true, [](const testkit::FlowTest& t) { return t.threeSteps; },
                  {1, 2, 3}},
        ApplyCase{"EndedFlowKeepsItsPoints", "END", true, [](const testkit::FlowTest& t) { return t.threeSteps; },
                  {1, 2}},
        ApplyCase{"TemplateWithoutStepsLeavesNone", "R0", true, [](const testkit::FlowTest& t) { return t.noSteps; },
                  {}},
        ApplyCase{"UnknownTemplateLeavesNone", "BARE", true, [](const testkit::FlowTest&) { return 999LL; }, {}},
        ApplyCase{"UnknownNumberWritesNothing", "NONE", true, [](const testkit::FlowTest& t) { return t.threeSteps; },
                  {}}),
    [](const auto& info) { return info.param.name; });

// The key must be read as a number before the old points are deleted. Otherwise the error would
// leave R0 with no points, and the text "1 OR 1=1" could reach a statement.
TEST_F(FlowPage, TemplateKeyThatIsNoNumberIsRefusedBeforeAnythingGoes) {
  signIn("author");
  const Reply r = post(kPage, {{"QANumber", "R0"}, {"FileModel", "1 OR 1=1"}});
  EXPECT_THAT(r.body, HasSubstr("PQHelqamanagesequ5.I_init"));
  EXPECT_EQ(ordersOf("R0"), (std::vector<long long>{1, 2, 4}));
}

// The start sets the request's CurrentStag to the key of a point, not to its order, and writes
// receiving records for the handlers of that point alone.
TEST_F(FlowPage, StartMovesToTheFirstPointAndGivesEachActiveHandlerOneRecord) {
  signIn("author");
  // Five parts give two records: a counts, B and b are one account in two spellings, d is not
  // active, and the part after the last star is empty.
  exec("UPDATE QA_Sequence SET UserList = 'a*B*b*d*' WHERE QAID = ?", {r0[0]});
  const Reply r = start("R0");
  EXPECT_EQ(r.location, "QA_ManageList.asp");
  EXPECT_EQ(stagOf("R0"), r0[0]);
  EXPECT_EQ(count("QA_Accept", "QANumber = 'R0'"), 2);
  // A receiving record has no CurrentStag. That is how the processing save tells it from a
  // handler's record at a point, so the start must leave the column null.
  EXPECT_EQ(count("QA_Accept", "QANumber = 'R0' AND Acceptor = 'b' AND ODSubject = '主题' AND CurrentStag IS NULL"), 1);
  // A reload, or a start of a running flow, changes nothing.
  start("R0");
  // RUN already stands at run[1]. Starting it again would throw it back to its first point and
  // hand out records a second time.
  start("RUN");
  EXPECT_EQ(count("QA_Accept", "QANumber = 'R0'"), 2);
  EXPECT_EQ(count("QA_Accept", "QANumber = 'RUN'"), 0);
  EXPECT_EQ(stagOf("RUN"), run[1]);
}

// The first point lists an inactive account and the second lists nobody, so both are passed in one
// start. The flow lands on the third point, and its handler c gets the receiving record.
TEST_F(FlowPage, StartPassesPointsWithoutAnActiveHandler) {
  signIn("author");
  exec("UPDATE QA_Sequence SET UserList = 'd' WHERE QAID = ?", {r0[0]});
  exec("UPDATE QA_Sequence SET UserList = '' WHERE QAID = ?", {r0[1]});
  start("R0");
  EXPECT_EQ(stagOf("R0"), r0[2]);
  EXPECT_EQ(count("QA_Accept", "QANumber = 'R0' AND Acceptor = 'c'"), 1);
}

// With d inactive and ghost not an active account, every point of R0 is idle. The start must then
// change nothing: CurrentStag stays 0, the value of a flow not yet started, and the message box
// leads back to the chart.
TEST_F(FlowPage, StartWithoutAnyActiveHandlerIsRefused) {
  signIn("author");
  exec("UPDATE QA_Sequence SET UserList = 'd*ghost' WHERE QANumber = 'R0'");
  const Reply r = start("R0");
  EXPECT_EQ(r.location, testkit::box("../MessageBoxURL.asp", "该请求流程中没有可以办理的人员，不能启动流程。",
                                     "HelpDesk/QA_ManageSequenceDis.asp?QANumber=R0"));
  EXPECT_EQ(stagOf("R0"), 0);
  EXPECT_EQ(count("QA_Accept", "QANumber = 'R0'"), 0);
}

// Each refusal is checked by CurrentStag, since the redirect alone does not tell: BARE, which has
// no points, is sent to the same list page as a request that was started.
TEST_F(FlowPage, StartNeedsAPostThePointsAndTheRight) {
  signIn("author");
  get(kPage, {{"QANumber", "R0"}, {"InStream", "1"}});
  EXPECT_EQ(stagOf("R0"), 0);
  EXPECT_EQ(start("BARE").location, "QA_ManageList.asp");
  EXPECT_EQ(stagOf("BARE"), 0);
  // A handler of a later point may open the request, but not start it.
  newSession();
  signIn("c");
  start("R0");
  EXPECT_EQ(stagOf("R0"), 0);
  // The right that lists every request starts it.
  newSession();
  // boss is let in by the right CHKQAA05 given at sign-in. The start then lands on the first point
  // just as it does for the author.
  signIn("boss", {"CHKQAA05"});
  start("R0");
  EXPECT_EQ(stagOf("R0"), r0[0]);
}

// Both posts may find the flow not started. One of them has to win the change of CurrentStag and
// the other must write nothing, so three handlers give three records and not six.
TEST_F(FlowPage, TwoStartsAtOnceGiveOneSetOfReceivingRecords) {
  signIn("author");
  exec("UPDATE QA_Sequence SET UserList = 'a*b*c' WHERE QAID = ?", {r0[0]});
  postAtOnce(2, kPage, {{"QANumber", "R0"}, {"InStream", "1"}});
  EXPECT_EQ(stagOf("R0"), r0[0]);
  EXPECT_EQ(count("QA_Accept", "QANumber = 'R0'"), 3);
}

// Here the two functions are called directly, without the page. The caller opens and commits the
// transaction, so points, handler rows, CurrentStag and receiving records appear together or not
// at all.
TEST_F(FlowPage, UnitStartsTheCustomersRequestInsideTheirTransaction) {
  // The customers' submission applies the default template and starts in
  // its own transaction.
  {
    auto tx = db().begin();
    EXPECT_TRUE(helpdesk::applyTemplate(db(), Value("BARE"), threeSteps));
    // The start reads the points the template has just written in the same open transaction, so
    // applyTemplate has to come first. The template's first list is a*b, which gives the two
    // records counted below.
    EXPECT_EQ(helpdesk::startFlow(db(), Value("BARE")), helpdesk::FlowStart::Started);
    tx.commit();
  }
  EXPECT_EQ(ordersOf("BARE"), (std::vector<long long>{1, 2, 4}));
  EXPECT_EQ(count("QA_Accept", "QANumber = 'BARE'"), 2);
  // False tells the caller that no points were put in place; the flow is already running by now,
  // and this template has no steps either.
  EXPECT_FALSE(helpdesk::applyTemplate(db(), Value("BARE"), noSteps));
  // An unknown number is reported as Unchanged and not as an error, so callers have to look at the
  // result.
  EXPECT_EQ(helpdesk::startFlow(db(), Value("NONE")), helpdesk::FlowStart::Unchanged);
}

// ---- The chart --------------------------------------------------------

enum class Role { Author, FirstHandler, LaterHandler, AllRequests, Stranger };

// What one role sees of one request's chart. The colours give the state of a point: #dcdcdc done,
// Moccasin current, LemonChiffon still waiting.
struct ChartCase {
  std::string name;
  std::string number;
  Role role;
  std::vector<std::string> colours;  // of the points, in order
  // editLinks stands for the edit and the delete links alike, since a point offers both or
  // neither. RUN at its second point has 1 and 2: the third point can be changed, and a new one
  // can go after the second or the third.
  int editLinks, insertLinks;
  // The bar with the template list and the start button depends on the flow not having started,
  // not on the right to change points: c sees it on R0 without a single edit link.
  bool templateBar;
};

class ChartCases : public FlowPage, public ::testing::WithParamInterface<ChartCase> {};

TEST_P(ChartCases, StatesAndLinksPerRole) {
  const ChartCase& c = GetParam();
  switch (c.role) {
    case Role::Author: signIn("author"); break;
    case Role::FirstHandler: signIn("a"); break;
    case Role::LaterHandler: signIn("c"); break;
    case Role::AllRequests: signIn("boss", {"CHKQAA05"}); break;
    case Role::Stranger: signIn("stranger"); break;
  }
  const Reply r = get(kPage, {{"QANumber", c.number}});
  // The stranger's page has no chart at all, so the test ends here; the headings checked at the
  // end would not be found.
  if (c.role == Role::Stranger) {
    EXPECT_EQ(r.body, "<html>\n<body>\n</body>\n</html>\n");
    return;
  }
  std::size_t at = 0;
  for (const std::string& colour : c.colours) {
    // The search goes on from the last hit, which makes the order of the colours count. The step
    // past the hit keeps two equal colours in a row from matching the same cell.
    at = r.body.find("height=\"80%\" bgcolor=\"" + colour + "\"", at);
    // This has to stop the test: npos plus one wraps to 0, and the next colour would be searched
    // from the top of the page again.
    ASSERT_NE(at, std::string::npos) << colour;
    ++at;
  }
  const auto occurrences = [&](const std::string& s) {
    int n = 0;
    for (std::size_t p = r.body.find(s); p != std::string::npos; p = r.body.find(s, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(occurrences("alt=\"修改\""), c.editLinks);
  EXPECT_EQ(occurrences("alt=\"删除\""), c.editLinks);
  EXPECT_EQ(occurrences(">插入工作点</a>"), c.insertLinks);
  EXPECT_EQ(r.body.find("id=\"btnstart\"") != std::string::npos, c.templateBar);
  EXPECT_THAT(r.body, HasSubstr("请求办理开始"));
  EXPECT_THAT(r.body, HasSubstr("请求待归档"));
}

// The right that lists all requests shows the running chart without links, while the author gets
// them. BARE still offers one insert link, as a flow without points needs a place for its first
// one.
INSTANTIATE_TEST_SUITE_P(
    FlowPage, ChartCases,
    ::testing::Values(
        ChartCase{"WaitingForTheAuthor", "R0", Role::Author, {"LemonChiffon", "LemonChiffon", "LemonChiffon"}, 3, 3, true},
        ChartCase{"WaitingForAFirstHandlerWithTheRight", "R0", Role::FirstHandler,
                  {"LemonChiffon", "LemonChiffon", "LemonChiffon"}, 3, 3, true},
        ChartCase{"WaitingForALaterHandler", "R0", Role::LaterHandler, {"LemonChiffon", "LemonChiffon", "LemonChiffon"},
                  0, 0, true},
        ChartCase{"RunningForTheAuthor", "RUN", Role::Author, {"#dcdcdc", "Moccasin", "LemonChiffon"}, 1, 2, false},
        ChartCase{"RunningForTheAllRequestsRight", "RUN", Role::AllRequests, {"#dcdcdc", "Moccasin", "LemonChiffon"},
                  0, 0, false},
        ChartCase{"EndedIsAllDoneWithoutLinks", "END", Role::Author, {"#dcdcdc", "#dcdcdc"}, 0, 0, false},
        ChartCase{"NoPointsOneInsertForTheAuthor", "BARE", Role::Author, {}, 0, 1, true},
        ChartCase{"StrangerGetsTheEmptyPage", "R0", Role::Stranger, {}, 0, 0, false}),
    [](const auto& info) { return info.param.name; });

// Account, display name, number and return address each hold characters with a meaning in HTML, in
// a URL or in a script, and each must be encoded for the place where it lands.
TEST_F(FlowPage, ChartShowsNamesRulesAndEncodedValues) {
  addUser("q&a", "pw", "1", "", 1, "<b>名</b>");
  // No work stage has the key 999, so the chart has to fall back to "不清楚" for this point, in its
  // text and in its delete link.
  exec("UPDATE QA_Sequence SET UserList = 'q&a*b', WorkStag = 999 WHERE QAID = ?", {r0[2]});
  signIn("author");
  session().set("PQCUrrentURL", "QA_ManageList.asp?x='");
  const Reply r = get(kPage, {{"QANumber", "R0"}, {"QANumberDis", "a&b"}});
  EXPECT_THAT(r.body, HasSubstr("办理人员：<a href=\"../PeopleInforDis.asp?UserName=q%26a\">&lt;b&gt;名&lt;/b&gt;</a>,"));
  EXPECT_THAT(r.body, HasSubstr("<font color=\"red\">工作点：不清楚</font>"));
  EXPECT_THAT(r.body, HasSubstr("QANumberDis=%E4%B8%8D%E6%B8%85%E6%A5%9A"));  // the delete link names "不清楚"
  EXPECT_THAT(r.body, HasSubstr("流转方式：一人完成继续&nbsp;&nbsp;<font color=\"green\">√流程维护</font>"));
  EXPECT_THAT(r.body, HasSubstr("流转方式：全部完成继续&nbsp;&nbsp;<font color=\"red\">×流程维护</font>"));
  EXPECT_THAT(r.body, HasSubstr("&amp;QANumberDis=a%26b"));
  // The address sits in a script string inside an HTML attribute, so it is encoded twice, in this
  // order: the quote becomes \' for the script, then \&#39; for the attribute.
  EXPECT_THAT(r.body, HasSubstr("window.location.href=&#39;QA_ManageList.asp?x=\\&#39;&#39;"));
}

// ---- The maintenance right ---------------------------------------------

struct RightCase {
  std::string name;
  std::string user;
  std::string firstIsInsert;
  bool editor;
};

class RightCases : public FlowPage, public ::testing::WithParamInterface<RightCase> {};

// RUN has moved on to its second point, yet the handlers of the first point keep the right as long
// as that point's IsInsert is 1.
TEST_P(RightCases, AuthorOrAFirstPointHandlerWhereItAllows) {
  const RightCase& c = GetParam();
  exec("UPDATE QA_Sequence SET IsInsert = ? WHERE QAID = ?", {c.firstIsInsert, run[0]});
  // The current point allows maintenance in all cases, so the refusal of b shows that handling the
  // current point gives no right, whatever its own flag says.
  exec("UPDATE QA_Sequence SET IsInsert = '1' WHERE QAID = ?", {run[1]});
  const auto flow = helpdesk::record_flow::flowEditOf(db(), helpdesk::kRequestFlow, Value("RUN"), c.user);
  // A stranger gets a value here too. Whether the user may change the flow is told by editor, not
  // by an empty result.
  ASSERT_TRUE(flow.has_value());
  EXPECT_EQ(flow->editor, c.editor);
}

INSTANTIATE_TEST_SUITE_P(FlowPage, RightCases,
                         ::testing::Values(RightCase{"Author", "author", "0", true},
                                           RightCase{"AuthorInAnotherLetterCase", "AUTHOR", "0", true},
                                           RightCase{"FirstHandlerWhereAllowed", "a", "1", true},
                                           RightCase{"FirstHandlerUpperCase", "A", "1", true},
                                           RightCase{"FirstHandlerWhereRefused", "a", "0", false},
                                           RightCase{"CurrentPointHandler", "b", "1", false},
                                           RightCase{"Stranger", "x", "1", false}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora
