// A host page for the shared functions: each test hands it the body to run
// with the page connection open, and reads what the page wrote.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime/page_registry.h"
#include "runtime/startup.h"
#include "testkit/page_test.h"
#include "tests/support/scripted_page.h"

namespace lumora::testing_lookups {

using Body = testsupport::PageBody;

class LookupTest : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    testsupport::addScriptedPage(pages_, "QuellinSystemOne.PQhost", "/host.asp",
                                 [this](runtime::PageContext& ctx) {
                                   runtime::PQSysdbconn2I_init(ctx);
                                   body_(ctx);
                                 });
    env_.pages = &pages_;
  }

  // Runs the body as a page and returns the reply.
  testkit::Reply run(Body body) {
    body_ = std::move(body);
    return get("/host.asp");
  }

  // Signs the account in with one position that holds the codes.
  void signInWith(const std::string& user, const std::vector<std::string>& codes) {
    signIn(user);
    std::string funList;
    for (const auto& c : codes) funList += c + "*";
    exec("INSERT INTO ZQ_DutyPower (DutyName, FunList) VALUES (?, ?)", {"岗位", funList});
    const std::string duty = db().lastInsertId("ZQ_DutyPower").toText() + "*1";
    exec("UPDATE ZQ_UserInfor SET Duty = ? WHERE UserName = ?", {duty, user});
    session().set("OADuty", duty);
  }

  runtime::PageRegistry pages_;
  Body body_;
};

}  // namespace lumora::testing_lookups
