// Work points of a document's flow: the form, the save with its handler
// list, the three-step delete and the handler picker; who may change which
// point in which flow state.
#include <gmock/gmock.h>

#include <thread>

#include "runtime/frame/page_runner.h"

#include "testkit/page_test.h"
#include "testkit/cases.h"

namespace lumora {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;

// Sends the add, edit, delete and picker requests for work points and compares redirects, pages
// and stored rows. The DocumentPoints fixture seeds two documents and some accounts, save() builds
// the posted form, points() reads the outcome back and box() builds the message redirect to
// expect. An empty ODID in the form inserts after the given OrderNumber, a filled one edits that
// row. PointRoles sends one full round of requests as different users. OD_Manage.CurrentStag,
// either 0 or the ODID of the current point, decides which points are still open to change.
constexpr const char* kNumber = "GW 1&#%号";

// Clerk is both the author and a holder of CHKODC01, so tests that sign in nobody else pass the
// rights check. The document's number contains a space, &, #, % and a Chinese character, so an
// address or form value built without encoding would not match.
class DocumentPoints : public testkit::PageTest {
 protected:
  // The second document, OTHER, is there to show that a change to one flow leaves another alone.
  // Accounts a and b are active and have display names; gone is in state 3 and must be left out of
  // handler lists.
  void SetUp() override {
    PageTest::SetUp();
    signIn("clerk", {"CHKODC01"});
    exec("INSERT INTO OD_WorkStag (ODID, StagName, OrderNumber) VALUES (1, '拟稿', 1), (2, '<审核>', 2)");
    exec("INSERT INTO OD_Manage (ODNumber, ODSubject, Author, CurrentStag) VALUES (?, '通知', 'clerk', 0),"
         " ('OTHER', '别的', 'clerk', 0)", {kNumber});
    for (const char* u : {"a", "b"}) addUser(u, "pw", "1", "", 1, std::string("名") + u);
    addUser("gone", "pw", "3", "", 1, "走了");
  }
  // Writes the row directly, bypassing the page: order is stored as given and no other point
  // moves. The returned ODID is the key the requests use, and it stays the same when the
  // OrderNumber changes.
  long long point(long long order, const std::string& users = "a", const std::string& isInsert = "0",
                  const std::string& number = kNumber) {
    exec("INSERT INTO OD_Sequence (ODNumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
         " VALUES (?, 1, ?, ?, '0', ?)", {number, users, isInsert, order});
    return db().lastInsertId("OD_Sequence").toInt64();
  }
  // Takes the ODID of a point, not its OrderNumber; the two are easy to mix up because both are
  // small integers.
  void running(long long currentPoint) { exec("UPDATE OD_Manage SET CurrentStag = ? WHERE ODNumber = ?", {currentPoint, kNumber}); }
  // An empty key inserts right after the number in after, with 0 meaning the head of the flow; a
  // filled key edits that point. Keep OrderNumber as the second field, since a test overwrites it
  // by index. The stage is 2, unlike the 1 that point() writes, so a saved row can be told from a
  // seeded one.
  Fields save(const std::string& key, long long after, const std::string& emailTo = "a") {
    return {{"ODID", key},          {"OrderNumber", std::to_string(after)}, {"ODNumber", kNumber},
            {"WorkStag", "2"},      {"EmailTo", emailTo},                   {"IsInsert", "0"},
            {"ContinueType", "1"},  {"ODNumberDis", "x"},                   {"EmailToDis", "y"}};
  }
  // The document's points as "order:users", in order.
  std::vector<std::string> points(const std::string& number = kNumber) {
    std::vector<std::string> out;
    // ODID breaks ties, so two points that wrongly share a number both appear, in a fixed order.
    for (const db::Row& r : query("SELECT OrderNumber, UserList FROM OD_Sequence WHERE ODNumber = ?"
                                  " ORDER BY OrderNumber, ODID", {number}))
      out.push_back(r["OrderNumber"].toText() + ":" + r["UserList"].toText());
    return out;
  }
  static std::string back() { return std::string("OD_ManageSequenceDis.asp?ODNumber=") + urlEncode(kNumber); }
  // The return address is encoded twice, once inside back() and once as the value of url. The % in
  // the document's number is therefore %25 in back() and %2525 here.
  static std::string box(const std::string& msg) {
    return "MessageBoxURL.asp?msg=" + urlEncode(msg) + "&url=" + urlEncode(back());
  }
};

// before holds the OrderNumbers present at the outset, after the number to insert behind, and
// result the expected order:users entries.
struct ShiftCase {
  std::string name;
  std::vector<long long> before;
  long long after;
  std::vector<std::string> result;
};

// The new point takes after + 1 and higher numbers move up by one. In AfterThree the new row
// becomes 4, and the old 4 and 5 become 5 and 6. Seeded rows list a and the new one lists b, which
// makes its place visible.
TEST_F(DocumentPoints, InsertGoesRightAfterItsPointAndMovesOnlyTheLaterOnesOfTheDocument) {
  const ShiftCase cases[] = {
      {"First", {}, 0, {"1:b"}},
      {"AfterThree", {1, 2, 3, 4, 5}, 3, {"1:a", "2:a", "3:a", "4:b", "5:a", "6:a"}},
      {"Head", {1, 2}, 0, {"1:b", "2:a", "3:a"}},
      {"AfterTheLast", {1, 2}, 2, {"1:a", "2:a", "3:b"}},
  };
  for (const ShiftCase& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM OD_Sequence");
    for (long long n : c.before) point(n);
    // The delete above clears both documents, so this row is stored again for each case. Its
    // number 4 would become 5 in AfterThree if the shift were not limited to one document.
    point(4, "a", "0", "OTHER");
    const Reply r = post("/OD_ManageSequenceDo.asp", save("", c.after, "b"));
    EXPECT_EQ(r.location, box("新建工作点成功"));
    // The session receives the same return address as the message box.
    EXPECT_EQ(session().get("Input").toText(), back());
    EXPECT_THAT(points(), ElementsAreArray(c.result));
    EXPECT_THAT(points("OTHER"), ElementsAre("4:a"));
  }
  // The last case leaves a single row for b, so a count of 1 shows that stage and both flags came
  // from the form.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_Sequence WHERE UserList = 'b' AND WorkStag = 2 AND IsInsert = '0'"
                   " AND ContinueType = '1'").toInt64(), 1);
}

TEST_F(DocumentPoints, EditKeepsTheNumberAndAGonePointIsNotAddedAgain) {
  point(1);
  const long long second = point(2, "a*b");
  const long long foreign = point(7, "a", "0", "OTHER");
  // The 99 must be ignored, because an edit keeps the point's place. The list arrives separated by
  // semicolons and is stored with asterisks, in the order chosen.
  EXPECT_EQ(post("/OD_ManageSequenceDo.asp", save(std::to_string(second), 99, "b;a")).location, box("更新工作点成功"));
  EXPECT_THAT(points(), ElementsAre("1:a", "2:b*a"));
  EXPECT_EQ(scalar("SELECT WorkStag FROM OD_Sequence WHERE ODID = ?", {second}).toInt64(), 2);
  // A point of another document, or one deleted meanwhile.
  for (const long long key : {foreign, second + 100}) {
    EXPECT_EQ(post("/OD_ManageSequenceDo.asp", save(std::to_string(key), 1, "b")).location,
              box("对不起，您要修改的工作点已经不存在。"));
  }
  EXPECT_THAT(points(), ElementsAre("1:a", "2:b*a"));
  EXPECT_THAT(points("OTHER"), ElementsAre("7:a"));
}

TEST_F(DocumentPoints, HandlerListKeepsEachActiveHandlerOnceInTheOrderChosen) {
  // Department 3: position 5 carries the handler right, 15 only a longer
  // code, 6 belongs to another department.
  exec("INSERT INTO ZQ_DutyPower (ZQID, Department, DutyName, FunList) VALUES"
       " (5, 3, 'h', 'CHKDOC01*CHKODC01*'), (15, 3, 'x', 'CHKODC011*'), (6, 4, 'h', 'CHKODC01*')");
  // A position entry reads position*department*, and one account may hold several, separated by a
  // comma with stray spaces, as y does. Of these six, x and y qualify for department 3: z has just
  // the longer code, w's position belongs to department 4, left has departed, and sub is in 30,
  // which must not match 3.
  addUser("x", "pw", "1", "5*3*", 3);
  addUser("y", "pw", "1", "9*9*, 5*3* ", 3);
  addUser("z", "pw", "1", "15*3*", 3);
  addUser("w", "pw", "1", "6*4*", 3);
  addUser("left", "pw", "3", "5*3*", 3);
  addUser("sub", "pw", "1", "5*3*", 30);
  // The selection separates entries with semicolons and marks a department with #, while a list
  // that was already stored comes back with asterisks; both forms must be read. Accounts a and b
  // hold no position, so the handler right filters the members of a department, not accounts
  // chosen by name.
  const struct {
    const char* name;
    const char* selection;
    const char* stored;
  } cases[] = {
      {"TwoAccounts", "a;b", "a*b"},
      {"Duplicates", "a;b;a;A", "a*b"},
      {"DepartedAndUnknown", "gone;a;nobody", "a"},
      {"StoredListSentBack", "a*gone*b*a", "a*b"},
      {"Department", "3#", "x*y"},
      {"AccountThenDepartment", "b;3#", "b*x*y"},
      {"DepartmentThenAccount", "3#;b", "x*y*b"},
      {"AccountAlsoInDepartment", "x;3#", "x*y"},
      {"DepartmentWithNobody", "4#;a", "a"},
      {"LetterCaseOfTheRecord", "B", "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM OD_Sequence");
    ASSERT_EQ(post("/OD_ManageSequenceDo.asp", save("", 0, c.selection)).location, box("新建工作点成功"));
    EXPECT_THAT(points(), ElementsAre(std::string("1:") + c.stored));
  }
  // Nobody left to receive the document: nothing is stored.
  exec("DELETE FROM OD_Sequence");
  // An empty field, a departed account and a department without handlers end the same way. The
  // reply uses MessageBoxReturn.asp, which gets no return address, instead of the box() redirect.
  for (const char* selection : {"", "gone", "4#"}) {
    SCOPED_TRACE(selection);
    EXPECT_EQ(post("/OD_ManageSequenceDo.asp", save("", 0, selection)).location,
              "MessageBoxReturn.asp?msg=" + urlEncode("请选择办理人员！"));
  }
  EXPECT_TRUE(points().empty());
}

TEST_F(DocumentPoints, ValuesThatAreNoNumberStoreNothing) {
  point(1);
  // Three fields are spoiled in turn: the department in the handler list, the point's key and, at
  // index 1, the OrderNumber.
  Fields order = save("", 0);
  order[1].second = "x";
  for (const Fields& f : {save("", 0, "1x#"), save("abc", 0), order}) {
    const Reply r = post("/OD_ManageSequenceDo.asp", f);
    EXPECT_FALSE(r.location);
    EXPECT_THAT(r.body, HasSubstr("PQodmanagesequenc6.I_init"));
  }
  // Two of the forms ask for an insert at the head, so an unchanged 1:a also shows that no shift
  // was left behind.
  EXPECT_THAT(points(), ElementsAre("1:a"));
}

// Four threads send five requests each, and the last one of thread 0 is the start. Its own four
// inserts go to the head, which is allowed just before the start; as they run in sequence, they
// are finished by then. The others insert after number 1, which remains allowed when the first
// point is current. No insert should therefore be refused, whatever the timing.
TEST_F(DocumentPoints, ConcurrentInsertsAndTheStartTakeTurns) {
  point(1);
  point(2);
  constexpr int kThreads = 4, kEach = 5;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread has its own session with the sign-in values copied over, and its own request
      // and response; what they share is env_ and the database behind it. The local name hides the
      // fixture's session(), hence this-> in the copy.
      Session session("CONCURRENT" + std::to_string(t));
      for (const char* key : {"UserName", "OADuty", "islongin", "DepartMentID", "TureName"})
        session.set(key, this->session().get(key));
      for (int i = 0; i < kEach; ++i) {
        Request::Init init;
        init.method = "POST";
        init.path = t == 0 && i == kEach - 1 ? "/OD_ManageSequenceDis.asp" : "/OD_ManageSequenceDo.asp";
        init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        Fields fields = save("", t == 0 ? 0 : 1, "b");
        if (t == 0 && i == kEach - 1) fields = {{"ODNumber", kNumber}, {"InStream", "1"}};
        init.body = testkit::encodeFields(fields);
        Request request(std::move(init));
        Response response;
        runtime::Dispatcher(env_, *env_.pages).run(request, response, session);
      }
    });
  }
  for (auto& th : threads) th.join();
  std::vector<long long> got;
  for (const db::Row& r : query("SELECT OrderNumber FROM OD_Sequence WHERE ODNumber = ? ORDER BY OrderNumber", {kNumber}))
    got.push_back(r["OrderNumber"].toInt64());
  // The numbers must run from 1 without a gap or a duplicate. Two inserts that read the same state
  // before either wrote would leave one of these.
  std::vector<long long> want;
  for (long long n = 1; n <= static_cast<long long>(got.size()); ++n) want.push_back(n);
  EXPECT_EQ(got, want);
  // Every insert before the start went in; the start took the first point
  // of its moment, which stays first: a later insert cannot go before it.
  EXPECT_EQ(got.size(), 2u + kThreads * kEach - 1);
  EXPECT_EQ(scalar("SELECT CurrentStag FROM OD_Manage WHERE ODNumber = ?", {kNumber}).toInt64(),
            scalar("SELECT ODID FROM OD_Sequence WHERE ODNumber = ? AND OrderNumber = 1", {kNumber}).toInt64());
}

// Who may open the form, save and delete, by role; the first point lists x
// and allows its handlers to maintain the flow, the second lists y.
struct RoleCase {
  std::string name, user;
  std::vector<std::string> rights;
  // IsInsert of the first point; "1" lets the handlers listed there maintain the flow.
  std::string firstIsInsert;
  bool allowed;
};
using lumora::testkit::PrintTo;  // a failing case reports its name

// SetUp still signs in clerk first; the test body then signs in the user of the case, so the
// seeding does not depend on the role.
class PointRoles : public DocumentPoints, public ::testing::WithParamInterface<RoleCase> {};

// All five requests are sent before anything is checked, so a refused user is tried on every one.
// For an allowed user they build on each other: the edit gives 2:b, the insert behind it adds 3:b
// and the delete removes number 2. The gap is not closed, which leaves 1 and 3.
TEST_P(PointRoles, OnlyThoseWhoMayChangeTheFlowChangeItsPoints) {
  const RoleCase& c = GetParam();
  point(1, "x*lead", c.firstIsInsert);
  const long long second = point(2, "y");
  signIn(c.user, c.rights);
  const Reply form = get("/OD_ManageSequence.asp", {{"AddOrEdit", "edit"}, {"ODID", std::to_string(second)},
                                                    {"ODNumber", kNumber}, {"CurrentNumber", "2"}});
  const Reply add = get("/OD_ManageSequence.asp", {{"AddOrEdit", "add"}, {"ODNumber", kNumber}, {"CurrentNumber", "2"}});
  const Reply saved = post("/OD_ManageSequenceDo.asp", save(std::to_string(second), 2, "b"));
  const Reply inserted = post("/OD_ManageSequenceDo.asp", save("", 2, "b"));
  const Reply deleted = get("/OD_ManageSequenceDel.asp", {{"ODID", std::to_string(second)}, {"ODNumber", kNumber}});
  if (c.allowed) {
    EXPECT_THAT(form.body, HasSubstr("修改工作点"));
    EXPECT_THAT(add.body, HasSubstr("新建工作点"));
    EXPECT_EQ(saved.location, box("更新工作点成功"));
    EXPECT_EQ(inserted.location, box("新建工作点成功"));
    EXPECT_EQ(deleted.location, box("删除工作点成功"));
    EXPECT_THAT(points(), ElementsAre("1:x*lead", "3:b"));
    return;
  }
  // A refusal is silent: an empty body and no redirect, not even a message box.
  for (const Reply* r : {&form, &add, &saved, &inserted, &deleted}) {
    EXPECT_EQ(r->body, "");
    EXPECT_FALSE(r->location);
  }
  EXPECT_THAT(points(), ElementsAre("1:x*lead", "2:y"));
}

// The author and a first-point handler both need CHKODC01; the handler also needs IsInsert 1 on
// that point. The flag does not help a handler of a later point, and X counts as the listed x.
INSTANTIATE_TEST_SUITE_P(
    Routing, PointRoles,
    ::testing::Values(RoleCase{"Author", "clerk", {"CHKODC01"}, "0", true},
                      RoleCase{"FirstPointHandlerWhoMayMaintain", "x", {"CHKODC01"}, "1", true},
                      RoleCase{"FirstPointHandlerWhoMayNot", "x", {"CHKODC01"}, "0", false},
                      RoleCase{"HandlerOfALaterPoint", "y", {"CHKODC01"}, "1", false},
                      RoleCase{"Stranger", "stranger", {"CHKODC01"}, "1", false},
                      RoleCase{"AuthorWithoutTheRight", "clerk", {}, "0", false},
                      RoleCase{"AccountInOtherLetterCase", "X", {"CHKODC01"}, "1", true}),
    [](const auto& info) { return info.param.name; });

TEST_F(DocumentPoints, ARunningFlowChangesOnlyThePointsAfterTheCurrentOne) {
  // With number 2 current, numbers 1 and 2 are closed and 3 is open. An insert is judged by where
  // it would land: after 1 or 0 it would come before the current point and is refused, after 2 it
  // is allowed.
  const long long done = point(1), now = point(2), later = point(3);
  running(now);
  const std::string refused = box("对不起，该工作点已经不能修改。");
  EXPECT_EQ(post("/OD_ManageSequenceDo.asp", save(std::to_string(done), 1, "b")).location, refused);
  EXPECT_EQ(post("/OD_ManageSequenceDo.asp", save(std::to_string(now), 2, "b")).location, refused);
  EXPECT_EQ(post("/OD_ManageSequenceDo.asp", save("", 1, "b")).location, refused);
  EXPECT_EQ(post("/OD_ManageSequenceDo.asp", save("", 0, "b")).location, refused);
  EXPECT_EQ(get("/OD_ManageSequenceDel.asp", {{"ODID", std::to_string(now)}, {"ODNumber", kNumber}}).location,
            box("对不起，该工作点已经不能删除。"));
  // The form page refuses the same points with an empty body, so a user does not get to fill in a
  // form that the save would reject.
  for (const auto& [key, order] : {std::pair{done, "1"}, std::pair{now, "2"}})
    EXPECT_EQ(get("/OD_ManageSequence.asp", {{"AddOrEdit", "edit"}, {"ODID", std::to_string(key)},
                                             {"ODNumber", kNumber}, {"CurrentNumber", order}}).body, "");
  EXPECT_EQ(get("/OD_ManageSequence.asp", {{"AddOrEdit", "add"}, {"ODNumber", kNumber}, {"CurrentNumber", "1"}}).body, "");
  EXPECT_THAT(points(), ElementsAre("1:a", "2:a", "3:a"));

  EXPECT_EQ(post("/OD_ManageSequenceDo.asp", save("", 2, "b")).location, box("新建工作点成功"));
  // The insert moved this point from 3 to 4, but its ODID still finds it. Deleting it next leaves
  // the inserted b at 3.
  EXPECT_EQ(post("/OD_ManageSequenceDo.asp", save(std::to_string(later), 4, "b")).location, box("更新工作点成功"));
  EXPECT_EQ(get("/OD_ManageSequenceDel.asp", {{"ODID", std::to_string(later)}, {"ODNumber", kNumber}}).location,
            box("删除工作点成功"));
  EXPECT_THAT(points(), ElementsAre("1:a", "2:a", "3:b"));
  // The current point is held by ODID, so shifting the numbers around it does not change it.
  EXPECT_EQ(scalar("SELECT CurrentStag FROM OD_Manage WHERE ODNumber = ?", {kNumber}).toInt64(), now);
}

TEST_F(DocumentPoints, FormShowsTheStoredPointEncoded) {
  exec("INSERT INTO ZQ_UserInfor (UserName, AccountState, TureName) VALUES ('q', '1', '<q\">')");
  // nobody has no account and q has a display name with a quote and an angle bracket. The hidden
  // field must return the stored list unchanged, while the visible one leaves out nobody and shows
  // the other names encoded.
  const long long key = point(4, "a*nobody*q*b");
  exec("UPDATE OD_Sequence SET WorkStag = 2, IsInsert = '0', ContinueType = '0' WHERE ODID = ?", {key});
  const Reply r = get("/OD_ManageSequence.asp", {{"AddOrEdit", "edit"}, {"ODID", std::to_string(key)},
                                                 {"ODNumber", kNumber}, {"CurrentNumber", "4"}});
  EXPECT_THAT(r.body, HasSubstr("修改工作点"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"2\" selected>&lt;审核&gt;</option>"));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"EmailTo\" value=\"a*nobody*q*b\">"));
  EXPECT_THAT(r.body, HasSubstr("value=\"名a、&lt;q&quot;&gt;、名b\""));
  EXPECT_THAT(r.body, HasSubstr("id=\"Radio2\" value=\"0\" checked>禁止"));
  EXPECT_THAT(r.body, HasSubstr("id=\"Radio8\" value=\"0\" checked>全部完成继续"));
  EXPECT_THAT(r.body, HasSubstr("name=\"ODNumber\" id=\"Hidden1\" value=\"GW 1&amp;#%号\""));
  EXPECT_THAT(r.body, HasSubstr("action=\"OD_ManageSequenceDo.asp\""));
  EXPECT_THAT(r.body, HasSubstr("openWin('OD_select.asp')"));

  // A new point starts with no stage selected and with both flags at 1, the opposite of the stored
  // values above. CurrentNumber is passed on as OrderNumber, and the empty ODID makes the save an
  // insert.
  const Reply add = get("/OD_ManageSequence.asp", {{"AddOrEdit", "add"}, {"ODNumber", kNumber},
                                                   {"CurrentNumber", "0"}, {"ODNumberDis", "<d>"}});
  EXPECT_THAT(add.body, HasSubstr("新建工作点"));
  EXPECT_THAT(add.body, HasSubstr("<input type=\"hidden\" name=\"OrderNumber\" value=\"0\">"));
  EXPECT_THAT(add.body, HasSubstr("name=\"ODID\" id=\"ODID\" value=\"\""));
  EXPECT_THAT(add.body, HasSubstr("id=\"Hidden2\" value=\"&lt;d&gt;\""));
  EXPECT_THAT(add.body, Not(HasSubstr(" selected>")));
  EXPECT_THAT(add.body, HasSubstr("id=\"Radio1\" value=\"1\" checked>允许"));
  EXPECT_THAT(add.body, HasSubstr("id=\"Radio7\" value=\"1\" checked>一人完成继续"));

  // The mode is compared exactly; a gone point shows the empty edit form.
  EXPECT_EQ(get("/OD_ManageSequence.asp", {{"AddOrEdit", "Add"}, {"ODNumber", kNumber}}).body, "");
  // The form keeps the key 999, so saving it runs into the message for a vanished point instead of
  // adding a new one.
  const Reply gone = get("/OD_ManageSequence.asp", {{"AddOrEdit", "edit"}, {"ODID", "999"}, {"ODNumber", kNumber}});
  EXPECT_THAT(gone.body, HasSubstr("修改工作点"));
  EXPECT_THAT(gone.body, HasSubstr("name=\"ODID\" id=\"ODID\" value=\"999\""));
  EXPECT_THAT(get("/OD_ManageSequence.asp", {{"AddOrEdit", "edit"}, {"ODID", "x"}, {"ODNumber", kNumber}}).body,
              HasSubstr("PQodmanagesequenc.I_init"));
}

TEST_F(DocumentPoints, DeleteRunsOverThreePagesAndLeavesTheOthersInOrder) {
  point(1);
  const long long middle = point(2, "b");
  point(3);
  // The first two pages ask and pass the key on. The rows are compared after both to show that
  // neither has deleted anything yet.
  const Reply ask = get("/OD_ManageSequenceDelAlert.asp",
                        {{"ODNumber", kNumber}, {"ODID", std::to_string(middle)}, {"ODNumberDis", "<审核>"}});
  EXPECT_THAT(ask.body, HasSubstr("您确信要删除工作点：&lt;审核&gt;吗？"));
  EXPECT_THAT(ask.body, HasSubstr("action=\"OD_ManageSequenceDelWait.asp\""));
  EXPECT_THAT(ask.body, HasSubstr("<input type=\"hidden\" name=\"ODID\" value=\"" + std::to_string(middle) +
                                  "\">\n<input type=\"hidden\" name=\"ODNumber\" id=\"Hidden1\" value=\"GW 1&amp;#%号\">"));
  EXPECT_THAT(ask.body, HasSubstr("<input type=\"submit\" name=\"Submit2\" value=\"删除\""));
  const Reply wait = post("/OD_ManageSequenceDelWait.asp", {{"ODNumber", kNumber}, {"ODID", std::to_string(middle)}});
  EXPECT_THAT(wait.body, HasSubstr("OD_ManageSequenceDel.asp?ODNumber=" + urlEncode(kNumber) + "&amp;ODID=" +
                                   std::to_string(middle)));
  EXPECT_THAT(points(), ElementsAre("1:a", "2:b", "3:a"));
  // A missing or unreadable key ends with an empty page, unlike the save, which reports an error
  // in its body.
  for (const char* key : {"", "abc"}) EXPECT_EQ(get("/OD_ManageSequenceDel.asp", {{"ODID", key}}).body, "");
  // The way back follows the point's own document, whatever number is sent.
  EXPECT_EQ(get("/OD_ManageSequenceDel.asp", {{"ODID", std::to_string(middle)}, {"ODNumber", "OTHER"}}).location,
            box("删除工作点成功"));
  // The remaining points keep their numbers 1 and 3; the order matters, not an unbroken count.
  EXPECT_THAT(points(), ElementsAre("1:a", "3:a"));
  // Repeating the delete gives a message and a way back. The point can no longer name its
  // document, so this request sends the right number itself.
  EXPECT_EQ(get("/OD_ManageSequenceDel.asp", {{"ODID", std::to_string(middle)}, {"ODNumber", kNumber}}).location,
            box("对不起，您要删除的工作点已经不存在。"));
  EXPECT_EQ(session().get("Input").toText(), back());
}

TEST_F(DocumentPoints, PickerOffersEachActiveHandlerOnce) {
  // Positions 5 and 25 carry the exact right, 25 behind a similar code, while 15 has just a longer
  // code that begins the same way.
  exec("INSERT INTO ZQ_DutyPower (ZQID, Department, DutyName, FunList) VALUES"
       " (5, 1, 'h', 'CHKODC01*'), (15, 1, 'x', 'CHKODC011*'), (25, 1, 'h', 'CHKDOC01*CHKODC01*')");
  exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (1, '总部', 0, 1), (2, '<财务>', 1, 1)");
  // The quote and the closing script tag in this name would end the string or the whole script
  // block if they were written into the page's JavaScript as they stand.
  addUser("h1", "pw", "1", "5*1*", 2, "甲\"</script>");
  addUser("h2", "pw", "1", " 25*1*,5*1*", 1, "乙");
  addUser("long", "pw", "1", "15*1*", 1, "丙");
  addUser("none", "pw", "1", "", 1, "丁");
  addUser("away", "pw", "3", "5*1*", 1, "戊");
  // State 2 is left out like state 3: a total of 3 leaves room for clerk, h1 and h2.
  addUser("notsys", "pw", "2", "5*1*", 1, "己");
  const Reply r = get("/OD_select.asp");
  // The signed-in clerk holds the right too; h2, found by two positions, once.
  EXPECT_THAT(r.body, HasSubstr("var TotalCount = 3;"));
  EXPECT_THAT(r.body, HasSubstr("= \"h1#2\"; UserArray[2]"));
  // The second search starts just behind the first hit, so a repeated entry for h2 would be found.
  const auto at = r.body.find("= \"h2#1\"; UserArray[2]");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(r.body.find("= \"h2#1\"; UserArray[2]", at + 1), std::string::npos);
  EXPECT_THAT(r.body, Not(HasSubstr("</script>\"")));
  EXPECT_THAT(r.body, Not(HasSubstr("\"long#")));
  EXPECT_THAT(r.body, Not(HasSubstr("\"away#")));
  EXPECT_THAT(r.body, HasSubstr("<OPTION value=2>|--&lt;财务&gt;</OPTION>"));
  EXPECT_THAT(r.body, HasSubstr("$#@&!"));
  // The handler picker's own head, margins, title paragraph and spacer cell.
  EXPECT_THAT(r.body, HasSubstr("<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\" title=\"style\">\r\n"
                                "<script language=\"javascript\" src=\"type.js\"></script>\r\n"
                                "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">"));
  EXPECT_THAT(r.body, HasSubstr("<body topmargin=\"10\" rightmargin=\"10\" bgcolor=\"#6699cc\">"));
  EXPECT_THAT(r.body, HasSubstr("<p align=\"center\">&nbsp;<font color=\"#ffffff\">选择用户</font></p>"));
  EXPECT_THAT(r.body, HasSubstr("<b>待选择用户</b></td><td>&nbsp;</td><td align=\"center\"><b>已选择用户</b>"));
  // Without a sign-in the picker sends the top window to default.htm instead of listing accounts.
  newSession();
  EXPECT_THAT(get("/OD_select.asp").body, HasSubstr("top.location.href =\"default.htm\""));
}

}  // namespace
}  // namespace lumora
