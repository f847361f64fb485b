// Work points of process templates: insert-and-shift, edits that keep
// their number, handler lists with departments expanded to active
// accounts, the chart, and the point delete.
#include <gmock/gmock.h>

#include <thread>

#include "runtime/frame/page_runner.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;

// Tests the work points inside a process template: their numbering, their handlers, the chart that
// draws them and their removal. SetUp creates two stages and two templates, and most tests work on
// model_ while other_ shows that a neighbouring template is left alone. Requests to save start
// from insertAfter, whose fields a test then changes by position, and numbers reads the outcome
// back as compact strings. An insert shifts the later points up by one, while an edit or a delete
// leaves the numbers as they are.
class WorkPoints : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("keeper", {"CHKODC04"});
    // Two stages are added so that the one in use has a lower key before it; the fractional-key
    // check in the refusal test relies on that.
    exec("INSERT INTO OD_WorkStag (StagName, OrderNumber) VALUES ('拟稿', 1), ('审核', 2)");
    stage_ = scalar("SELECT ODID FROM OD_WorkStag WHERE StagName = '审核'").toInt64();
    model_ = addTemplate("发文流程");
    other_ = addTemplate("别的");
  }
  long long addTemplate(const std::string& name) {
    exec("INSERT INTO OD_FileModel (ModelName, OrderNumber) VALUES (?, 1)", {name});
    return db().lastInsertId("OD_FileModel").toInt64();
  }
  // Stage 0 stands for the fixture's own stage, so a missing stage has to be asked for with a key
  // that no row has, such as 999.
  long long addPoint(long long model, long long order, const std::string& users = "a",
                     long long stage = 0) {
    exec("INSERT INTO OD_FileModelDetail (ModelID, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
         " VALUES (?, ?, ?, '1', '0', ?)", {model, stage ? stage : stage_, users, order});
    return db().lastInsertId("OD_FileModelDetail").toInt64();
  }
  // Here OrderNumber is the number of the point to insert after, with 0 meaning before all others,
  // and the empty ODID makes it an insert. Tests overwrite entries by index: 0 is ODID, 2 ModelID,
  // 4 WorkStag and 6 IsInsert. Reordering this list would silently change what they test.
  Fields insertAfter(long long after, const std::string& emailTo = "a") {
    return {{"ODID", ""},          {"OrderNumber", std::to_string(after)}, {"ModelID", std::to_string(model_)},
            {"ModelName", "发文流程"}, {"WorkStag", std::to_string(stage_)},  {"EmailTo", emailTo},
            {"IsInsert", "1"},     {"ContinueType", "0"}};
  }
  // The template's points as "order:users", in order.
  std::vector<std::string> numbers(long long model) {
    std::vector<std::string> out;
    // The key breaks ties, so two points sharing a number would still come out in a fixed order
    // and show up in the comparison.
    for (const db::Row& r : query("SELECT OrderNumber, UserList FROM OD_FileModelDetail WHERE ModelID = ?"
                                  " ORDER BY OrderNumber, ODID", {model}))
      out.push_back(r["OrderNumber"].toText() + ":" + r["UserList"].toText());
    return out;
  }
  long long stage_ = 0, model_ = 0, other_ = 0;
};

// One insert: the numbers present before it, the number posted as the point to follow, and the
// expected "order:users" strings afterwards.
struct ShiftCase {
  std::string name;
  std::vector<long long> before;
  long long after;
  std::vector<std::string> result;
};

TEST_F(WorkPoints, InsertGoesRightAfterItsPointAndMovesTheLaterOnes) {
  // The new point takes after + 1, and each number above after grows by one, even where a gap
  // would have left room. In AcrossAGap, inserting after 2 into 1, 2, 5 gives the new point 3 and
  // still moves 5 to 6, so gaps are kept.
  const ShiftCase cases[] = {
      {"FirstOfAnEmptyTemplate", {}, 0, {"1:new"}},
      {"Middle", {1, 2, 3}, 2, {"1:a", "2:a", "3:new", "4:a"}},
      {"Last", {1, 2, 3}, 3, {"1:a", "2:a", "3:a", "4:new"}},
      {"AcrossAGap", {1, 2, 5}, 2, {"1:a", "2:a", "3:new", "6:a"}},
      {"BeforeAll", {1, 2, 3}, 0, {"1:new", "2:a", "3:a", "4:a"}},
  };
  for (const ShiftCase& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM OD_FileModelDetail");
    for (long long n : c.before) addPoint(model_, n);
    // These numbers lie at or above most insert positions, so a shift that was not limited to the
    // template would move them.
    addPoint(other_, 3);
    addPoint(other_, 9);
    const Reply reply = post("/OD_ModelDo.asp", insertAfter(c.after, "new"));
    const std::string back = "OD_ModelDis.asp?ODID=" + std::to_string(model_) + "&ModelName=" + urlEncode("发文流程");
    // The return address is encoded a second time as a whole, because it already contains its own
    // & and an encoded name; encoded once, its ModelName would be read as a parameter of the
    // message box.
    EXPECT_EQ(reply.location, "MessageBoxURl.asp?msg=" + urlEncode("新建工作点成功") + "&url=" + urlEncode(back));
    EXPECT_EQ(session().get("Input").toText(), back);
    EXPECT_THAT(numbers(model_), ElementsAreArray(c.result));
    EXPECT_THAT(numbers(other_), ElementsAreArray({"3:a", "9:a"}));
  }
}

TEST_F(WorkPoints, ConcurrentInsertsAfterOnePointNeverShareANumber) {
  addPoint(model_, 1);
  addPoint(model_, 2);
  // Four threads with five inserts each add 20 points to the 2 already there, so the numbers must
  // end at 22.
  constexpr int kThreads = 4, kEach = 5;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread gets a session of its own, and the request is run through a dispatcher
      // directly instead of the fixture's post.
      Session session("CONCURRENT" + std::to_string(t));
      // The sign-in values are copied from the fixture's session so that the page accepts the
      // request. The explicit this-> is required, since the local variable hides the method of the
      // same name.
      for (const char* key : {"UserName", "OADuty", "islongin", "DepartMentID", "TureName"})
        session.set(key, this->session().get(key));
      for (int i = 0; i < kEach; ++i) {
        Request::Init init;
        init.method = "POST";
        init.path = "/OD_ModelDo.asp";
        init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
        // All the inserts name point 1, so each of them wants number 2. If one could read the
        // numbers while another was still shifting them, two points would end up with the same
        // number.
        init.body = testkit::encodeFields(insertAfter(1, "t" + std::to_string(t)));
        Request request(std::move(init));
        Response response;
        runtime::Dispatcher(env_, *env_.pages).run(request, response, session);
      }
    });
  }
  // The points may be read only after all threads have finished, and joining also keeps the
  // captured locals alive for them.
  for (auto& th : threads) th.join();
  const db::Recordset rs = query("SELECT OrderNumber FROM OD_FileModelDetail WHERE ModelID = ? ORDER BY OrderNumber", {model_});
  std::vector<long long> got;
  for (const db::Row& r : rs) got.push_back(r["OrderNumber"].toInt64());
  std::vector<long long> want;
  // The expected run is 1 to 22 without a break, so one comparison catches shared numbers, gaps
  // and lost inserts. The old second point is pushed up once by each insert: 2 + 20 = 22.
  for (long long n = 1; n <= 2 + kThreads * kEach; ++n) want.push_back(n);
  EXPECT_EQ(got, want);
  // The point that stood second is still last.
  EXPECT_EQ(scalar("SELECT UserList FROM OD_FileModelDetail WHERE ModelID = ? AND OrderNumber = ?",
                   {model_, 2 + kThreads * kEach}).toText(), "a");
}

TEST_F(WorkPoints, HandlersFromDepartmentsAreTheirActiveAccounts) {
  // Department 7 has two accounts with state 1 and two with other states, and d9 belongs to
  // another department; a 7# may bring in just d1 and d2.
  addUser("d1", "p", "1", "", 7, "甲");
  addUser("d2", "p", "1", "", 7, "乙");
  addUser("left", "p", "0", "", 7, "离职");
  addUser("waiting", "p", "3", "", 7, "待批");
  addUser("d9", "p", "1", "", 9, "丙");
  struct Case { std::string picked, stored; };
  // An entry ending in # is a department and is replaced on the spot by its accounts, so the order
  // of picking is kept. Department 8 has nobody and x is no number, so both vanish, as do empty
  // pieces. A name picked twice is stored twice.
  const Case cases[] = {
      {"a;7#;b", "a*d1*d2*b"},
      {"7#;a", "d1*d2*a"},
      {"a;8#;b", "a*b"},
      {"a;;b;", "a*b"},
      {"a;a", "a*a"},
      {"x#;a", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    exec("DELETE FROM OD_FileModelDetail");
    post("/OD_ModelDo.asp", insertAfter(0, c.picked));
    EXPECT_EQ(scalar("SELECT UserList FROM OD_FileModelDetail").toText(), c.stored);
  }
}

TEST_F(WorkPoints, SaveRefusesWhatCannotBeRouted) {
  // The sole account of department 8 is not active, so picking 8# leaves no handler and must be
  // refused with the same message as an empty choice.
  addUser("left", "p", "0", "", 8);
  const Reply none = post("/OD_ModelDo.asp", insertAfter(0, ""));
  EXPECT_EQ(none.location, "MessageBoxReturn.asp?msg=" + urlEncode("请选择办理人员！"));
  const Reply emptyDepartment = post("/OD_ModelDo.asp", insertAfter(0, "8#"));
  EXPECT_EQ(emptyDepartment.location, none.location);
  Fields goneStage = insertAfter(0);
  goneStage[4].second = "999";
  EXPECT_THAT(post("/OD_ModelDo.asp", goneStage).location.value_or(""),
              HasSubstr(urlEncode("对不起，您选择的工作点名称已经不存在。")));
  // A fraction names no stage or template, never the one it rounds to.
  Fields roundedStage = insertAfter(0);
  // If the stage's key is 2 this posts "1.6", which would round to the existing stage 2. The save
  // has to report a missing stage instead.
  roundedStage[4].second = std::to_string(stage_ - 1) + ".6";
  EXPECT_THAT(post("/OD_ModelDo.asp", roundedStage).location.value_or(""),
              HasSubstr(urlEncode("对不起，您选择的工作点名称已经不存在。")));
  Fields roundedTemplate = insertAfter(0);
  roundedTemplate[2].second = std::to_string(model_ - 1) + ".6";
  EXPECT_THAT(post("/OD_ModelDo.asp", roundedTemplate).location.value_or(""),
              HasSubstr(urlEncode("对不起，该流程模板已经不存在。")));
  // With the template gone there is no chart to return to, so the box leads to the list of
  // templates.
  exec("DELETE FROM OD_FileModel WHERE ODID = ?", {model_});
  EXPECT_EQ(post("/OD_ModelDo.asp", insertAfter(0)).location,
            "MessageBoxURl.asp?msg=" + urlEncode("对不起，该流程模板已经不存在。") + "&url=OD_FileModellist.asp");
  // One count at the end covers the refusals above: none of them may have left a point behind.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_FileModelDetail").toInt64(), 0);
  signIn("clerk", {"CHKODC03"});
  EXPECT_EQ(post("/OD_ModelDo.asp", insertAfter(0)).body, "");
}

TEST_F(WorkPoints, EditKeepsTheNumberAndAGonePointIsReported) {
  addPoint(model_, 1);
  const long long id = addPoint(model_, 4, "a");
  addPoint(model_, 5);
  Fields edit = insertAfter(4, "b;c");
  // Filling in the key turns the insert into an edit. The posted number 4 is the point's own and
  // causes no shift.
  edit[0].second = std::to_string(id);
  edit[6].second = "x";  // IsInsert not "1" is stored as "0"
  const Reply reply = post("/OD_ModelDo.asp", edit);
  EXPECT_THAT(reply.location.value_or(""), HasSubstr(urlEncode("更新工作点成功")));
  // The handlers change, yet 4 remains 4 and the following point keeps 5; an insert after 4 would
  // have moved it to 6.
  EXPECT_THAT(numbers(model_), ElementsAreArray({"1:a", "4:b*c", "5:a"}));
  EXPECT_EQ(scalar("SELECT IsInsert FROM OD_FileModelDetail WHERE ODID = ?", {id}).toText(), "0");

  // A point of another template is not moved over by a changed ModelID.
  const long long foreign = addPoint(other_, 1);
  // The key now belongs to a point of other_ while the posted ModelID is still model_. The pair
  // must match, so the point is reported as gone and stays unchanged.
  edit[0].second = std::to_string(foreign);
  EXPECT_THAT(post("/OD_ModelDo.asp", edit).location.value_or(""),
              HasSubstr(urlEncode("对不起，您要修改的工作点已经不存在。")));
  EXPECT_THAT(numbers(other_), ElementsAreArray({"1:a"}));
  exec("DELETE FROM OD_FileModelDetail WHERE ODID = ?", {id});
  edit[0].second = std::to_string(id);
  EXPECT_THAT(post("/OD_ModelDo.asp", edit).location.value_or(""),
              HasSubstr(urlEncode("对不起，您要修改的工作点已经不存在。")));
  // The edit of a deleted point must not fall back to an insert, which would show here as an extra
  // entry.
  EXPECT_THAT(numbers(model_), ElementsAreArray({"1:a", "5:a"}));
}

TEST_F(WorkPoints, FormShowsTheStoredPoint) {
  addUser("u1", "p", "1", "", 1, "张三");
  addUser("u2", "p", "1", "", 1, "李<四>");
  // The last handler has no account. The form can show no name for it, but the hidden field must
  // keep the whole stored list.
  const long long id = addPoint(model_, 3, "u1*u2*nobody");
  const std::string body = get("/OD_Model.asp", {{"AddOrEdit", "edit"}, {"ODID", std::to_string(id)},
                                                 {"CurrentNumber", "3"}, {"ModelID", std::to_string(model_)},
                                                 {"ModelName", "发\"文"}}).body;
  EXPECT_THAT(body, HasSubstr("修改工作点"));
  // Each name is followed by the separator, the last one too, and the unknown handler leaves no
  // trace.
  EXPECT_THAT(body, HasSubstr("name=\"EmailToDis\" class=\"longtext\" readonly value=\"张三、李&lt;四&gt;、\""));
  EXPECT_THAT(body, HasSubstr("name=\"EmailTo\" value=\"u1*u2*nobody\""));
  EXPECT_THAT(body, HasSubstr("<option value=\"" + std::to_string(stage_) + "\" selected>审核</option>"));
  // The template's name is taken from the request: the stored one is 发文流程, yet the form carries
  // the text passed in.
  EXPECT_THAT(body, HasSubstr("name=\"ModelName\" value=\"发&quot;文\""));
  EXPECT_THAT(body, HasSubstr("value=\"1\" checked>允许"));
  EXPECT_THAT(body, HasSubstr("value=\"0\" checked>全部完成继续"));
  EXPECT_THAT(body, HasSubstr("pickerOpen(url, {width: 465, height: 385}"));
  const std::string add = get("/OD_Model.asp", {{"AddOrEdit", "add"}, {"CurrentNumber", "0"}}).body;
  EXPECT_THAT(add, HasSubstr("新建工作点"));
  EXPECT_THAT(add, Not(HasSubstr(" selected>")));
  // A new point starts with inserting forbidden, unlike the stored point above, whose IsInsert is
  // 1.
  EXPECT_THAT(add, HasSubstr("value=\"0\" checked>禁止"));
  EXPECT_EQ(get("/OD_Model.asp", {{"AddOrEdit", "EDIT"}}).body, "");
}

TEST_F(WorkPoints, ChartDrawsThePointsInOrder) {
  addUser("u1", "p", "1", "", 1, "张三");
  // The three points cover a handler without an account, a stage that does not exist and an empty
  // handler list. Their numbers have gaps so that position and number can be told apart.
  const long long first = addPoint(model_, 1, "u1*ghost");
  addPoint(model_, 4, "u1", 999);  // its stage has gone
  addPoint(model_, 9, "");
  const std::string body = get("/OD_ModelDis.asp", {{"ODID", std::to_string(model_)}, {"ModelName", "发<文>"}}).body;
  EXPECT_THAT(body, HasSubstr("&nbsp;发&lt;文&gt;流程定义"));
  EXPECT_THAT(body, HasSubstr("id=\"Table3\""));
  EXPECT_THAT(body, Not(HasSubstr("id=\"Table7\"")));
  EXPECT_THAT(body, HasSubstr("<b>工作点：审核</b>"));
  // An unknown handler still gets a link, with its account in the address and no text to show.
  EXPECT_THAT(body, HasSubstr("办理人员：<a href=\"PeopleInforDis.asp?UserName=u1\">张三</a>,"
                              "<a href=\"PeopleInforDis.asp?UserName=ghost\"></a>"));
  EXPECT_THAT(body, HasSubstr("<font color=red>工作点：不清楚</font>"));
  // In the delete link ModelName carries the name of the point's stage, here 审核 percent-encoded,
  // and not the template's name. A point whose stage is missing passes the placeholder 不清楚
  // instead, as checked below.
  EXPECT_THAT(body, HasSubstr("OD_ModelDelAlert.asp?ModelID=" + std::to_string(model_) + "&amp;ODID=" +
                              std::to_string(first) + "&amp;ModelName=%E5%AE%A1%E6%A0%B8"));
  EXPECT_THAT(body, HasSubstr("ModelName=%E4%B8%8D%E6%B8%85%E6%A5%9A"));
  // The table ids count positions: the points numbered 1, 4 and 9 become 41, 42 and 43.
  const std::size_t t41 = body.find("id=\"Table41\""), t42 = body.find("id=\"Table42\""),
                    t43 = body.find("id=\"Table43\"");
  // Asserting the last one is enough. npos is the largest value, so if either of the others were
  // missing, one of the comparisons below would fail.
  ASSERT_NE(t43, std::string::npos);
  EXPECT_LT(t41, t42);
  EXPECT_LT(t42, t43);
  // The link that adds after the last point passes its stored number 9, not its position 3,
  // because the insert works on numbers.
  EXPECT_THAT(body, HasSubstr("OD_Model.asp?CurrentNumber=9&amp;AddOrEdit=add&amp;ModelID="));
  EXPECT_THAT(body, HasSubstr("<font  color=green>√流程维护</FONT>"));
  EXPECT_THAT(body, HasSubstr("流转方式：全部完成继续"));

  const std::string empty = get("/OD_ModelDis.asp", {{"ODID", std::to_string(other_)}}).body;
  EXPECT_THAT(empty, HasSubstr("id=\"Table7\""));
  // A template without points offers number 0, the value that makes the first point number 1.
  EXPECT_THAT(empty, HasSubstr("OD_Model.asp?CurrentNumber=0&amp;AddOrEdit=add&amp;ModelID=" + std::to_string(other_)));
  EXPECT_THAT(empty, Not(HasSubstr("id=\"Table3\"")));
  EXPECT_THAT(empty, HasSubstr("公文待归档"));
}

TEST_F(WorkPoints, DeleteLeavesTheGapAndLeadsBackToTheTemplatesChart) {
  addPoint(model_, 1);
  addPoint(model_, 2);
  const long long third = addPoint(model_, 3);
  addPoint(model_, 4);
  // The posted template 999 and the stage's name are both ignored while the point exists: the way
  // back is built from the template the point belongs to and that template's stored name.
  const Reply reply = get("/OD_ModelDel.asp", {{"ODID", std::to_string(third)}, {"ModelID", "999"},
                                               {"ModelName", "审核"}});
  const std::string back = "OD_ModelDis.asp?ODID=" + std::to_string(model_) + "&ModelName=" + urlEncode("发文流程");
  EXPECT_EQ(reply.location, "MessageBoxURl.asp?msg=" + urlEncode("删除工作点成功") + "&url=" + urlEncode(back));
  // The fourth point keeps its number, so a delete leaves a gap where an insert would shift.
  EXPECT_THAT(numbers(model_), ElementsAreArray({"1:a", "2:a", "4:a"}));
  // Again: nothing more goes, and the box says so; the way back follows
  // the posted template.
  const Reply again = get("/OD_ModelDel.asp", {{"ODID", std::to_string(third)}, {"ModelID", std::to_string(model_)}});
  EXPECT_EQ(again.location,
            "MessageBoxURl.asp?msg=" + urlEncode("对不起，您要删除的工作点已经不存在。") + "&url=" + urlEncode(back));
  EXPECT_EQ(get("/OD_ModelDel.asp", {{"ODID", "abc"}}).body, "");

  // As with templates, the confirm and wait pages are requested without signing in and show the
  // values they are given.
  newSession();
  const std::string confirm = get("/OD_ModelDelAlert.asp", {{"ODID", "5"}, {"ModelID", "2"}, {"ModelName", "<i>"}}).body;
  EXPECT_THAT(confirm, HasSubstr("您确信要删除工作点：&lt;i&gt;吗？"));
  EXPECT_THAT(confirm, HasSubstr("name=\"ODID\" value=\"5\">\n<input type=\"hidden\" name=\"ModelID\" value=\"2\">\n"
                                 "<input type=\"hidden\" name=\"ModelName\" value=\"&lt;i&gt;\">"));
  const std::string wait = post("/OD_ModelDelWait.asp", {{"ODID", "5"}, {"ModelID", "2"}, {"ModelName", "审 核&"}}).body;
  // The space in the name becomes + and its & becomes %26, while the separators between parameters
  // are written as &amp; for the attribute.
  EXPECT_THAT(wait, HasSubstr("url=OD_ModelDel.asp?ModelID=2&amp;ODID=5&amp;ModelName=%E5%AE%A1+%E6%A0%B8%26\""));
}

}  // namespace
}  // namespace lumora
