// The plan tree over a real HTTP host: a tree of thousands of plans goes
// out in pieces as it is written and arrives whole, byte for byte what the
// page writes, on either database engine.
#include <gmock/gmock.h>

#include "platform/http/host.h"
#include "runtime/frame/page_runner.h"
#include "testkit/loopback.h"
#include "tests/workplan/support/plan_fixture.h"

namespace lumora::testkit {
namespace {

class PlanTreeStream : public PlanTest {};

TEST_F(PlanTreeStream, ALongTreeArrivesWholeInPieces) {
  // 40 top plans with 60 plans each below them, and one more level.
  for (long long top = 1; top <= 40; ++top) plan(top, 0, "顶层 " + std::to_string(top));
  exec("INSERT INTO OA_Work_Plan (ZQID, ParentID, Name, IsCheck) SELECT 100 + i, 1 + i % 40, '计划 <' || i || '>', '0'"
       " FROM (WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2399) SELECT i FROM n) AS n");
  exec("INSERT INTO OA_Work_Plan (ZQID, ParentID, Name, IsCheck) SELECT 5000 + ZQID, ZQID, Name || ' 子', '0'"
       " FROM OA_Work_Plan WHERE ZQID >= 100");
  signIn("sa");
  session().set("WorkPlanAuthor", "yes");
  const Reply whole = get("/workplan/CatlogList.asp");
  ASSERT_EQ(whole.status, 200);
  ASSERT_GT(whole.body.size(), 40 * Response::kStreamPiece);

  runtime::Dispatcher pages(env_, allPages());
  http::SessionStore store;
  http::HostOptions options;
  options.port = 0;
  options.workerThreads = 2;
  options.ioThreads = 1;
  http::HttpHost host(options, pages, store);
  host.start();
  // The fixture's signed-in session, held by the host.
  auto held = store.visitor();
  for (const std::string& key : session().keys()) held->set(key, session().get(key));
  store.renew(held);

  const LoopbackReply r = exchange(host.port(), "GET /workplan/CatlogList.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                "Cookie: LumoraSession=" + held->sessionId() +
                                                "\r\nConnection: close\r\n\r\n");
  EXPECT_THAT(r.head, ::testing::StartsWith("HTTP/1.1 200 "));
  EXPECT_THAT(r.head, ::testing::HasSubstr("\r\nTransfer-Encoding: chunked\r\n"));
  EXPECT_TRUE(r.whole);
  EXPECT_EQ(r.body.size(), whole.body.size());
  EXPECT_TRUE(r.body == whole.body);
  EXPECT_THAT(r.body, ::testing::HasSubstr("计划 &lt;2399&gt; 子"));
}

}  // namespace
}  // namespace lumora::testkit
