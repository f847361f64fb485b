// Who the customer pages serve: only the signed-in customer who entered
// the request. No session, another customer, a staff session and the
// customer's own session on a request staff entered for him all get the
// page's answer for a request that is not theirs, on every page.
#include <gmock/gmock.h>

#include <functional>
#include <map>

#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using testkit::Fields;
using testkit::PrintTo;
using testkit::Reply;

// Crosses five kinds of visitor with seven customer pages and expects the request to be reached
// only by the customer who entered it. SetUp seeds two requests of the same customer and puts the
// visitor into the session; reached then calls one page and reports whether the request was shown
// or changed. accessCases builds the product of both enums from its own tables, so a new value
// needs an entry there as well as a case in the switch.
enum class Who { Nobody, AnotherCustomer, Owner, Staff, StaffEnteredForHim };
// Save and FlowStart are judged by what they leave in the database, the other pages by their HTML.
enum class Page { Form, Save, FlowStart, List, FlowView, Frame, History };

struct AccessCase {
  std::string name;
  Who who;
  Page page;
};

class CustomerAccess : public testkit::HelpDeskTest, public ::testing::WithParamInterface<AccessCase> {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    // This user handles the seeded work point, and his display name is what the History check
    // looks for.
    addUser("a", "pw", "1", "", 1, "张三");
    customer("kehu01");
    customer("kehu02");
    type_ = type("硬件");
    const long long s = stage("受理");
    const long long model = flowTemplate("默认", "1");
    templateStep(model, 1, s, "a");
    model_ = std::to_string(model);
    // Both requests belong to kehu01 and differ in who entered them: he entered kehu01-1 himself,
    // "clerk" entered kehu01-2.
    for (const auto& [number, author] : {std::pair{"kehu01-1", "kehu01"}, std::pair{"kehu01-2", "clerk"}}) {
      keys_[number] = request(number, type_, "kehu01", author, 0);
      // The number inside the subject lets the List check tell the two requests apart.
      exec("UPDATE QA_Manage SET ODSubject = ? WHERE QANumber = ?", {std::string("主题") + number, number});
      // The point and its record give the history page a row to show, so an empty history means
      // refusal and not missing data.
      const long long p = point(number, 1, "a", s);
      record(number, "a", p);
    }
    switch (GetParam().who) {
      case Who::Nobody: break;
      case Who::AnotherCustomer: session().set("CurrentCustomer", "kehu02"); break;
      case Who::Owner:
      // Both cases have the same session; number() makes the difference by choosing the request.
      case Who::StaffEnteredForHim: session().set("CurrentCustomer", "kehu01"); break;
      // The staff member holds rights but has no CurrentCustomer, and the customer pages must
      // still refuse him.
      case Who::Staff: signIn("clerk", {"CHKQAA05", "CHKQAA12"}); break;
    }
  }
  std::string number() const { return GetParam().who == Who::StaffEnteredForHim ? "kehu01-2" : "kehu01-1"; }

  // Whether the page showed or changed the request.
  bool reached(Page page) {
    const std::string n = number();
    switch (page) {
      case Page::Form:
        // The form is asked for by the row's key, so the number can appear as a field value only
        // if the page loaded the request.
        return get("/HelpDesk/HomeQA_Manage.asp", {{"AddOrEdit", "edit"}, {"QAID", std::to_string(keys_[n])}})
            .body.find("value=\"" + n + "\"") != std::string::npos;
      case Page::Save: {
        postMultipart("/HelpDesk/HomeQA_ManageDo.asp",
                      {{"AddOrEdit", "edit"}, {"QANumber", n}, {"ReqTypeID", std::to_string(type_)},
                       {"ImpDegree", "C"}, {"ODSubject", "改过"}, {"ODContent", "<p>x</p>"}},
                      {});
        // The reply is ignored; one row with the new subject proves the save, and none proves the
        // refusal.
        return count("QA_Manage", "ODSubject = ?", {"改过"}) == 1;
      }
      case Page::FlowStart:
        get("/HelpDesk/HomeQA_ManageSequenceDis.asp", {{"QANumber", n}, {"FileModel", model_}, {"InStream", "1"}});
        // CurrentStag is 0 until the flow starts, so a nonzero value means the page started it.
        return count("QA_Manage", "QANumber = ? AND CurrentStag <> 0", {n}) == 1;
      case Page::List:
        return get("/HelpDesk/HomeQA_ManageList.asp").body.find("主题" + n) != std::string::npos;
      case Page::FlowView:
        return get("/HelpDesk/HomeQA_SequenceDis.asp", {{"QANumber", n}}).body.find("Table41") != std::string::npos;
      case Page::Frame: {
        const Reply r = get("/HelpDesk/HomeQA_DisplayOnly.asp", {{"QANumber", n}});
        // An empty body is the refusal here; otherwise both inner addresses must carry the request
        // number.
        if (r.body.empty()) return false;
        EXPECT_THAT(r.body, HasSubstr("HomeQA_FeedDis.asp?QANumber=" + n + "&amp;none=none"));
        EXPECT_THAT(r.body, HasSubstr("QA_ManageDis.asp?QANumber=" + n + "&amp;none=none"));
        return true;
      }
      case Page::History: {
        const Reply r = get("/HelpDesk/HomeQA_FeedDis.asp", {{"QANumber", n}});
        // The number is printed even to a refused visitor, so it cannot show access; the history
        // row's id below does.
        EXPECT_THAT(r.body, HasSubstr("请求编号：" + n));
        if (r.body.find("trReqHistory11") == std::string::npos) {
          EXPECT_THAT(r.body, HasSubstr("没有请求处理记录"));
          return false;
        }
        // The handler's name is plain text here.
        EXPECT_THAT(r.body, HasSubstr("受理人：张三&nbsp;"));
        // The handler's name must not link to the staff information page.
        EXPECT_EQ(r.body.find("PeopleInforDis.asp"), std::string::npos);
        return true;
      }
    }
    return false;
  }
  long long type_ = 0;
  std::string model_;
  std::map<std::string, long long> keys_;
};

TEST_P(CustomerAccess, OnlyTheOwnerReachesHisRequest) {
  const AccessCase& c = GetParam();
  // Compared in both directions: a page that refused the owner fails just like one that served
  // somebody else.
  EXPECT_EQ(reached(c.page), c.who == Who::Owner);
}

std::vector<AccessCase> accessCases() {
  const std::pair<Who, const char*> whos[] = {{Who::Nobody, "Nobody"},
                                              {Who::AnotherCustomer, "AnotherCustomer"},
                                              {Who::Owner, "Owner"},
                                              {Who::Staff, "Staff"},
                                              {Who::StaffEnteredForHim, "StaffEnteredForHim"}};
  const std::pair<Page, const char*> pages[] = {{Page::Form, "Form"},         {Page::Save, "Save"},
                                                {Page::FlowStart, "FlowStart"}, {Page::List, "List"},
                                                {Page::FlowView, "FlowView"},   {Page::Frame, "Frame"},
                                                {Page::History, "History"}};
  std::vector<AccessCase> cases;
  // Gives 5 × 7 = 35 cases with names such as Owner_Save; GoogleTest needs them unique and made of
  // letters, digits and underscores.
  for (const auto& [who, whoName] : whos)
    for (const auto& [page, pageName] : pages) cases.push_back({std::string(whoName) + "_" + pageName, who, page});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Customer, CustomerAccess, ::testing::ValuesIn(accessCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora
