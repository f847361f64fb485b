// The shared dictionary: the type gate with its rights, rows kept within
// their type, and the title row and close button by type.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

class Dictionary : public testkit::PageTest {
 protected:
  // The type is kept as text, as in the requests. The id returned lets a test address the row
  // under a type that is not its own.
  long long entry(const std::string& type, const std::string& name, int order) {
    exec("INSERT INTO OA_Dictionary (ZDType, TypeName, OrderNumber) VALUES (?, ?, ?)", {type, name, order});
    return db().lastInsertId("OA_Dictionary").toInt64();
  }
};

TEST_F(Dictionary, TypeGateAnswersNothingWithoutTheTypesRight) {
  // This one right opens types 1 and 2 and leaves 3, 4 and 5 closed.
  signIn("car", {"CHKCAR04"});
  struct Case { std::string type; bool shown; };
  // "03", " 1" and "1 " would pass if the type were converted to a number or trimmed. They must
  // fail, so the type has to match exactly as text.
  const Case cases[] = {{"1", true}, {"2", true}, {"3", false}, {"4", false}, {"5", false},
                        {"", false}, {"0", false}, {"6", false}, {"03", false}, {" 1", false}, {"1 ", false}};
  for (const Case& c : cases) {
    // The brackets make blanks visible in a failure message, where "1 " and "1" would otherwise
    // look alike.
    SCOPED_TRACE("[" + c.type + "]");
    const Reply r = get("/OA_Dictionary.asp", {{"CurrentType", c.type}});
    if (c.shown) EXPECT_THAT(r.body, HasSubstr(">&nbsp;名称<"));
    else EXPECT_EQ(r.body, "");
  }
  EXPECT_EQ(get("/OA_Dictionary.asp").body, "");
  // No rights are passed for this user, yet all five types open.
  signIn("sa");
  for (const char* t : {"1", "2", "3", "4", "5"}) EXPECT_THAT(get("/OA_Dictionary.asp", {{"CurrentType", t}}).body, HasSubstr("名称"));
}

TEST_F(Dictionary, HeadingsAndCloseButtonFollowTheType) {
  signIn("sa");
  const Reply vehicles = get("/OA_Dictionary.asp", {{"CurrentType", "1"}});
  // Type 1 has no title row, recognised by its arrow image. Type 3 has a title but no close
  // button, and type 5 has both.
  EXPECT_THAT(vehicles.body, Not(HasSubstr("arrow1.gif")));
  const Reply reports = get("/OA_Dictionary.asp", {{"CurrentType", "3"}});
  EXPECT_THAT(reports.body, HasSubstr("工作报告类别维护"));
  EXPECT_THAT(reports.body, Not(HasSubstr("关闭窗口")));
  const Reply media = get("/OA_Dictionary.asp", {{"CurrentType", "5"}});
  EXPECT_THAT(media.body, HasSubstr("在线播放媒体分类"));
  EXPECT_THAT(media.body, HasSubstr("关闭窗口"));
}

TEST_F(Dictionary, RowsStayWithinTheirType) {
  signIn("sa");
  // A row of type 2, which the requests for type 1 below must neither show, open, change nor
  // delete.
  const long long state = entry("2", "维修中", 1);
  entry("1", "轿车<script>", 2);
  // The type travels in the address and the fields in the body. The new row must take its type
  // from the address, as nothing in the body names one.
  const Reply added = post("/OA_Dictionary.asp", {{"submit", "增加"}, {"TypeNameA", "货车"}, {"OrderNumberA", "1"}},
                           {{"CurrentType", "1"}});
  EXPECT_THAT(added.body, HasSubstr("轿车&lt;script&gt;"));
  EXPECT_THAT(added.body, HasSubstr(">货车<"));
  EXPECT_THAT(added.body, Not(HasSubstr("维修中")));
  EXPECT_EQ(scalar("SELECT ZDType FROM OA_Dictionary WHERE TypeName = '货车'").toText(), "1");
  EXPECT_THAT(added.body, HasSubstr("OA_Dictionary.asp?OAID="));
  // The links of the list carry the type along, because a request without it gets an empty answer.
  // The ampersand is escaped as it stands inside an HTML attribute.
  EXPECT_THAT(added.body, HasSubstr("&amp;CurrentType=1"));

  // The id exists, but under type 2, so the type 1 page opens no edit form for it.
  EXPECT_THAT(get("/OA_Dictionary.asp", {{"CurrentType", "1"}, {"OAID", std::to_string(state)}}).body,
              Not(HasSubstr("value=\"改\"")));
  post("/OA_Dictionary.asp", {{"submit", "改"}, {"OAID", std::to_string(state)}, {"TypeName", "x"}, {"OrderNumber", "1"}},
       {{"CurrentType", "1"}});
  get("/OA_Dictionary.asp", {{"CurrentType", "1"}, {"DeleteOAID", std::to_string(state)}});
  // Checks the change and the delete above at once: either of them reaching the row would alter or
  // lose this name.
  EXPECT_EQ(scalar("SELECT TypeName FROM OA_Dictionary WHERE OAID = ?", {state}).toText(), "维修中");
  const Reply refused = post("/OA_Dictionary.asp", {{"submit", "增加"}, {"TypeNameA", "y"}, {"OrderNumberA", "abc"}},
                             {{"CurrentType", "2"}});
  EXPECT_EQ(refused.location, "MessageBoxReturn.asp?msg=" + urlEncode("请输入合法序号，序号必须是数字形式。"));
  get("/OA_Dictionary.asp", {{"CurrentType", "2"}, {"DeleteOAID", std::to_string(state)}});
  // The same delete under the row's own type succeeds, so it was the type, not the id or the
  // right, that protected the row before.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Dictionary WHERE OAID = ?", {state}).toInt64(), 0);
}

}  // namespace
}  // namespace lumora
