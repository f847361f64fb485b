// The shared scripts as the pages send them: each condition dialog checks
// the date fields it has, with the check type.js gives; each list that
// ticks rows defines the tick functions once, beside the form they work on.
#include <gmock/gmock.h>

#include <string>

#include "runtime/output/list_scripts.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using testkit::Reply;

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class ListScripts : public testkit::PageTest {};

TEST_F(ListScripts, EachDialogChecksTheDateFieldsOfItsForm) {
  struct Case {
    const char* path;
    const char* start;
    const char* end;
  };
  const Case cases[] = {
      {"/InforForWeb/OA_Condition.asp", "startDate", "endDate"},
      {"/information/OA_DoSearchcondition.asp", "startDate", "endDate"},
      {"/meetingroom/OA_Condition.asp", "startDate", "endDate"},
      {"/meetingroom/MeetingRoom_UseCondition.asp", "SDate", "EDate"},
      {"/car/car_UseCondition.asp", "SDate", "EDate"},
      {"/HelpDesk/QA_DoSearchcondition.asp", "startDate", "endDate"},
      {"/HelpDesk/QA_KBCondition.asp", "startDate", "endDate"},
      {"/OA_DoSearchcondition.asp", "startDate", "endDate"},
  };
  // The article dialog asks for a class first.
  exec("INSERT INTO OA_Infor_Class (ClassID, Class, OrderNumber) VALUES (1, '新闻', 1)");
  signIn("clerk");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string body = get(c.path).body;
    EXPECT_EQ(occurrences(body, "function doSubmit("), 1u);
    EXPECT_THAT(body, HasSubstr(runtime::dialogDateCheck(c.start, c.end)));
    // A check of a field the form lacks would stop the dialog's button.
    EXPECT_THAT(body, HasSubstr("name=\"form1\""));
    EXPECT_THAT(body, HasSubstr(std::string("name=\"") + c.start + "\""));
    EXPECT_THAT(body, HasSubstr(std::string("name=\"") + c.end + "\""));
    EXPECT_THAT(body, HasSubstr("type.js\"></script>"));
  }
}

TEST_F(ListScripts, EachTickingListDefinesTheTicksOnceBesideItsForm) {
  struct Case {
    const char* path;
    testkit::Rights rights;
  };
  const Case cases[] = {
      {"/ZQ_EmailOption.asp", {}},
      {"/OutEmail/OA_EmailSignList.asp", {}},
      {"/ZQ_EmailSendList.asp", {}},
      {"/ZQ_EmailCaoGao.asp", {}},
      {"/information/OA_InforList.asp", {"CHKIFM02"}},
      {"/OD_GongWenModelList.asp", {"CHKODC05"}},
      {"/meetingroom/OA_MeetingRegList.asp", {}},
      {"/meetingroom/OA_MeetingHeaderList.asp", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    signIn("clerk", c.rights);
    const std::string body = get(c.path).body;
    for (const char* function : {"function selectall(", "function isselected(", "function isallselected(",
                                 "function changechecked("})
      EXPECT_EQ(occurrences(body, function), 1u) << function;
    EXPECT_THAT(body, HasSubstr("name=\"searchform\""));
    EXPECT_THAT(body, HasSubstr("name=\"dellist\""));
  }
}

}  // namespace
}  // namespace lumora
