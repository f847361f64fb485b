// A host page for the shared functions: each test hands it the body to run
// with the page connection open, and reads what the page wrote.
#pragma once

#include <utility>

#include "runtime/frame/page_registry.h"
#include "runtime/frame/startup.h"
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

  runtime::PageRegistry pages_;
  Body body_;
};

}  // namespace lumora::testing_lookups
