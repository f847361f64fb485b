// Keys that are no number, missing keys and records that have gone, on the
// pages of the help desk, the meetings, the library, the dictionaries and
// the materials: each page answers with the standard error report of its
// page method or with an empty answer, never with a blank page, a form or a
// box of its own, and changes nothing.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using lumora::testkit::PrintTo;
using testkit::Fields;
using testkit::Rights;

class BadKeys : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO ZQ_ReqType (ReqTypeName, ParentID, OrderNumber) VALUES ('硬件', 0, 1)");
    exec("INSERT INTO Book_Dictionary (TypeName, OrderNumber) VALUES ('图书', 1)");
    exec("INSERT INTO HR_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('1', '汉族', 1)");
    exec("INSERT INTO OA_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('1', '轿车', 1)");
    exec("INSERT INTO CS_MaterialRoom (StoreRoom, HandleMan) VALUES ('一号库', 'me')");
  }
  // What the cases could change: the rows of the tables, and the one name
  // a change could rewrite.
  std::string rows() {
    std::string s;
    for (const char* t : {"ZQ_ReqType", "Book_Dictionary", "HR_Dictionary", "OA_Dictionary", "CS_MaterialRoom",
                          "Book_BorrowInfor"})
      s += std::string(t) + ":" + scalar(std::string("SELECT COUNT(*) FROM ") + t).toText() + ";";
    return s + scalar("SELECT TypeName FROM Book_Dictionary").toText();
  }
};

enum class Answer {
  Report,       // the standard error report and nothing before it
  ReportAfter,  // the standard error report after what the page had written
  Empty,        // an empty response without a redirect
};

struct Case {
  std::string name;
  Rights rights;
  std::string path;
  Fields query;
  Answer answer;
  std::string routine;  // the page class whose page method reports
  bool post = false;
  std::string before{};  // ReportAfter: text the page wrote first
};

class BadKeyCases : public BadKeys, public ::testing::WithParamInterface<Case> {};

TEST_P(BadKeyCases, AnswerAsThePageSays) {
  const Case& c = GetParam();
  signIn("me", c.rights, 1);
  const std::string rowsBefore = rows();
  const testkit::Reply r = c.post ? post(c.path, c.query) : get(c.path, c.query);
  EXPECT_FALSE(r.location) << *r.location;
  switch (c.answer) {
    case Answer::Report:
      EXPECT_THAT(r.body, StartsWith(" Error "));
      EXPECT_THAT(r.body, HasSubstr(" Routine : " + c.routine + ".I_init"));
      break;
    case Answer::ReportAfter: {
      const std::size_t report = r.body.find(" Error ");
      ASSERT_NE(report, std::string::npos) << r.body;
      EXPECT_NE(r.body.substr(0, report).find(c.before), std::string::npos);
      EXPECT_THAT(r.body, HasSubstr(" Routine : " + c.routine + ".I_init"));
      break;
    }
    case Answer::Empty:
      EXPECT_EQ(r.body, "");
      break;
  }
  EXPECT_EQ(rows(), rowsBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BadKeyCases,
    ::testing::Values(
        Case{"RequestTypeParentNoNumber", {"CHKQAA09"}, "/HelpDesk/ReqType.asp",
             {{"AddOrEdit", "add"}, {"ParentID", "x"}}, Answer::Report, "PQHelreqtype"},
        Case{"RequestTypeParentMissing", {"CHKQAA09"}, "/HelpDesk/ReqType.asp", {{"AddOrEdit", "add"}},
             Answer::Report, "PQHelreqtype"},
        Case{"RequestTypeKeyNoNumber", {"CHKQAA09"}, "/HelpDesk/ReqType.asp",
             {{"AddOrEdit", "edit"}, {"ReqTypeID", "1 OR 1=1"}}, Answer::Report, "PQHelreqtype"},
        Case{"TemplateStepsKeyNoNumber", {}, "/HelpDesk/QA_ModelDis.asp", {{"QAID", "abc"}},
             Answer::ReportAfter, "PQHelqamodeldis", false, "请求处理开始"},
        Case{"TemplateStepsKeyMissing", {}, "/HelpDesk/QA_ModelDis.asp", {}, Answer::ReportAfter,
             "PQHelqamodeldis", false, "请求处理开始"},
        Case{"DocumentTemplateKeyNoNumber", {"CHKODC04"}, "/OD_ModelDis.asp", {{"ODID", "abc"}},
             Answer::ReportAfter, "PQodmodeldis", false, "公文办理开始"},
        Case{"MinutesKeyMissing", {}, "/meetingroom/MeetingHeaderInfor.asp", {}, Answer::Report,
             "PQMeemeetingheade"},
        Case{"MinutesKeyNoNumber", {}, "/meetingroom/MeetingHeaderInfor.asp", {{"OAID", "abc"}}, Answer::Report,
             "PQMeemeetingheade"},
        Case{"RequestFormKeyNoNumber", {}, "/HelpDesk/QA_Manage.asp", {{"AddOrEdit", "edit"}, {"QAID", "abc"}},
             Answer::Report, "PQHelqamanage"},
        Case{"RequestFormKeyMissing", {}, "/HelpDesk/QA_Manage.asp", {{"AddOrEdit", "edit"}}, Answer::Report,
             "PQHelqamanage"},
        Case{"MaterialTypeDeleteNoNumber", {"CHKBOO07"}, "/book/Book_DictionaryEdit.asp", {{"DeleteBOID", "abc"}},
             Answer::Report, "PQBoobookdictiona"},
        Case{"MaterialTypeChangeNoNumber", {"CHKBOO07"}, "/book/Book_DictionaryEdit.asp",
             {{"submit", "改"}, {"BOID", "abc"}, {"TypeName", "改"}, {"OrderNumber", "2"}}, Answer::Report,
             "PQBoobookdictiona", true},
        Case{"PersonnelDictionaryDeleteNoNumber", {"CHKHRS07"}, "/hr/HR_DictionaryEdit.asp",
             {{"CurrentType", "1"}, {"DeleteHRID", "abc"}}, Answer::Report, "PQHrhrdictionary"},
        Case{"VehicleDictionaryDeleteNoNumber", {"CHKCAR04"}, "/car/OA_Dictionary.asp",
             {{"CurrentType", "1"}, {"DeleteOAID", "abc"}}, Answer::Report, "PQCarcardictionar"},
        Case{"StoreRoomDeleteNoNumber", {"CHKFIN10"}, "/material/MaterialStoreRoomDelete.asp", {{"CSID", "abc"}},
             Answer::Report, "PQMatmaterialstor3"},
        Case{"ReplyToAGoneRecord", {"CHKBOO03"}, "/book/BOOK_ReplyDo.asp",
             {{"BOID", "999"}, {"OPR", "3"}, {"HContent", "好"}}, Answer::Empty, "", true},
        Case{"LendingOfAGoneRecord", {"CHKBOO04"}, "/book/BOOK_LendDo.asp",
             {{"BOID", "999"}, {"JNumber", "1"}, {"JContent", ""}}, Answer::Empty, "", true},
        Case{"ReturnOfAGoneRecord", {"CHKBOO05"}, "/book/BOOK_ReturnDo.asp",
             {{"BOID", "999"}, {"GNumber", "1"}, {"IsStatus", "1"}, {"GContent", ""}}, Answer::Empty, "", true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora
