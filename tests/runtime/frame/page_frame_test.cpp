// The page frame: the end of a page, the standard error report and its
// event-log line, and errors that cost one call versus the whole page.
#include <gmock/gmock.h>

#include "runtime/frame/helpers.h"
#include "runtime/frame/page_registry.h"
#include "runtime/frame/startup.h"
#include "testkit/page_test.h"
#include "tests/support/scripted_page.h"

namespace lumora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Each test gets its own empty registry, so a request finds only the page that the test itself has
// added.
class PageFrame : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    env_.pages = &pages_;
  }
  // All scripted pages share one identifier, and a registry refuses a repeated one, so a test can
  // add only one page this way. Its class part is the name expected in the reports.
  void page(const std::string& address, testsupport::PageBody body) {
    testsupport::addScriptedPage(pages_, "QuellinSystemOne.PQaddresslistdel", address, std::move(body));
  }
  runtime::PageRegistry pages_;
};

// An include function whose query fails.
Value failingLookup(runtime::PageContext& ctx) {
  // The guard catches the error, reports it under the name given here and returns an empty value
  // to the caller.
  return runtime::guard(ctx, "showusername", [&]() -> Value {
    ctx.db().query("SELECT nothing FROM NoSuchTable");
    return "unreached";
  });
}

TEST_F(PageFrame, ErrorInIncludeFunctionIsReportedAndThePageGoesOn) {
  page("/p.asp", [](runtime::PageContext& ctx) {
    runtime::PQdbconnI_init(ctx);
    ctx.response.write("[before]");
    const Value v = failingLookup(ctx);
    ctx.response.write(v.isEmpty() ? "[empty]" : "[not empty]");
  });
  // Without a sign-in, the connection include answers with the entry-page script, as the request
  // for /dbconn.asp further down shows.
  signIn("user1");
  const auto r = get("/p.asp");
  EXPECT_THAT(r.body, HasSubstr("[before] Error "));
  EXPECT_THAT(r.body, HasSubstr(" LINE0 Routine : PQaddresslistdel.showusername[empty]"));
  ASSERT_EQ(r.logLines.size(), 1u);
  // The library name and the error number stand together without a separator, so the hyphen is the
  // minus sign of the number; error 13 below gives "QuellinSystemOne13".
  EXPECT_THAT(r.logLines[0], ::testing::StartsWith("QuellinSystemOne-2147217900 "));
  EXPECT_THAT(r.logLines[0], ::testing::EndsWith(" LINE #0 Routine : PQaddresslistdel.showusername"));
}

TEST_F(PageFrame, ErrorInThePageMethodEndsThePageAfterTheReport) {
  page("/p.asp", [](runtime::PageContext& ctx) {
    ctx.response.write("[a]");
    // No inner guard surrounds this, so the error reaches the page's own one, which reports it as
    // I_init. What was written before stays in the answer.
    throw VbError(13, "Type mismatch");
    ctx.response.write("[b]");
  });
  const auto r = get("/p.asp");
  EXPECT_EQ(r.body, "[a] Error Type mismatch LINE0 Routine : PQaddresslistdel.I_init");
  EXPECT_THAT(r.logLines, ElementsAre("QuellinSystemOne13 Type mismatch LINE #0 Routine : PQaddresslistdel.I_init"));
}

// Ending the page is not an error: it passes both guards unreported, and neither the procedure nor
// the page runs its next statement.
TEST_F(PageFrame, EndPageClimbsThroughNestedCallsWithoutReport) {
  page("/p.asp", [](runtime::PageContext& ctx) {
    ctx.response.write("[start]");
    runtime::guard(ctx, "showcontent", [&] {
      runtime::guard(ctx, "showusername", [&] { runtime::endPage(); });
      ctx.response.write("[procedure went on]");
    });
    ctx.response.write("[page went on]");
  });
  const auto r = get("/p.asp");
  EXPECT_EQ(r.body, "[start]");
  EXPECT_TRUE(r.logLines.empty());
}

TEST_F(PageFrame, ReportEncodesTheDescription) {
  page("/p.asp", [](runtime::PageContext&) { throw VbError(5, "<script>alert(1)</script>"); });
  const auto r = get("/p.asp");
  EXPECT_THAT(r.body, HasSubstr("&lt;script&gt;"));
  EXPECT_THAT(r.body, Not(HasSubstr("<script>")));
}

// The redirect also stops the page method, so the write after it never happens.
TEST_F(PageFrame, RedirectDropsOutputAndEndsThePage) {
  page("/p.asp", [](runtime::PageContext& ctx) {
    ctx.response.write("written before");
    ctx.response.redirect("MessageBoxURL.asp?msg=x&url=login.asp");
    ctx.response.write("after");
  });
  const auto r = get("/p.asp");
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(r.location.value_or(""), "MessageBoxURL.asp?msg=x&url=login.asp");
  EXPECT_THAT(r.body, Not(HasSubstr("after")));
  EXPECT_THAT(r.body, Not(HasSubstr("written before")));
}

TEST_F(PageFrame, AddressesMatchWithoutLetterCase) {
  page("/MessageBoxURL.asp", [](runtime::PageContext& ctx) { ctx.response.write("box"); });
  EXPECT_EQ(get("/messageboxurl.ASP").body, "box");
  EXPECT_EQ(get("/nothing.asp").status, 404);
}

TEST_F(PageFrame, IncludeClassesBehaveAsPages) {
  // This replaces the empty registry from SetUp with the full page table.
  env_.pages = &testkit::allPages();
  EXPECT_EQ(get("/htfunction.asp").body, "");
  EXPECT_EQ(get("/dbconn.asp").body, std::string(runtime::kEntryPageScript));
  // The same address is asked before and after signing in, so the order of these steps matters.
  signIn("user1");
  EXPECT_EQ(get("/dbconn.asp").body, "");
  const auto sys = get("/getsys.asp");
  EXPECT_THAT(sys.body, ::testing::StartsWith(" Error "));
  EXPECT_THAT(sys.body, ::testing::EndsWith(" Routine : PQgetsys.I_init"));
}

}  // namespace
}  // namespace lumora
