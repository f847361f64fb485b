// The request condition dialog of the information folder: staff only, the
// request-type tree indented by level, and the controls the opener reads.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Requests one page as a signed-in clerk and checks the returned HTML as plain text. One test
// seeds a small tree of types and compares where their options stand. The other leaves the type
// table empty, then repeats the request from a fresh session, where the form must not appear.
constexpr const char* kPage = "/information/OA_DoSearchcondition.asp";

class RequestCondition : public testkit::PageTest {};

TEST_F(RequestCondition, ListsTheTypeTreeIndentedByLevel) {
  signIn("clerk");
  // Type 2 has OrderNumber 1 and type 1 has 2, so neither key order nor insertion order gives the
  // expected list. Type 3 hangs under 1 and type 4 under 3, hence one and two "|--" marks.
  exec("INSERT INTO ZQ_ReqType (ReqTypeID, ReqTypeName, ParentID, OrderNumber) VALUES"
       " (1, '硬件', 0, 2), (2, '软件<新>', 0, 1), (3, '打印机', 1, 0), (4, '墨盒', 3, 0)");
  const Reply r = get(kPage);
  const auto all = r.body.find("<option value=\"\">----所有类型----</option>");
  const auto software = r.body.find(">软件&lt;新&gt;</option>");
  const auto hardware = r.body.find(">硬件</option>");
  const auto printer = r.body.find(">|--打印机</OPTION>");
  const auto ink = r.body.find(">|--|--墨盒</OPTION>");
  // Only the two ends need this check. npos is the largest size_t, so a missing option in the
  // middle fails the comparison with its successor.
  ASSERT_NE(all, std::string::npos);
  ASSERT_NE(ink, std::string::npos);
  EXPECT_LT(all, software);
  EXPECT_LT(software, hardware);
  EXPECT_LT(hardware, printer);
  EXPECT_LT(printer, ink);
  EXPECT_THAT(r.body, Not(HasSubstr("OPTION selected")));
  for (const char* control : {"name=\"UserName\"", "name=\"TureName\"", "name=\"Title\"", "name=\"ClassID\"",
                              "name=\"Content\"", "name=\"startDate\"", "name=\"endDate\"",
                              "<select name=\"ReqStatus\" id=\"ReqStatus\" style=\"width:150px\">",
                              "<option value=\"0\">进行</option>", "<option value=\"1\">完成</option>",
                              "id=\"button\" name=\"button\" value=\"确定\"", "id=\"button9\" name=\"button9\" value=\"关闭\""})
    EXPECT_THAT(r.body, HasSubstr(control)) << control;
  EXPECT_THAT(r.body, HasSubstr("src=\"../picker.js\""));
}

TEST_F(RequestCondition, WithoutTypesOnlyTheAllOptionAndWithoutALoginTheEntryScript) {
  signIn("clerk");
  const Reply r = get(kPage);
  EXPECT_THAT(r.body, HasSubstr("<option value=\"\">----所有类型----</option>\n</select>"));
  newSession();
  EXPECT_THAT(get(kPage).body, Not(HasSubstr("查询条件")));
}

}  // namespace
}  // namespace lumora
