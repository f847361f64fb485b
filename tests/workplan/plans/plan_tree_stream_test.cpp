// The plan tree over a real HTTP host: a tree of thousands of plans goes
// out in pieces as it is written and arrives whole, byte for byte what the
// page writes, on either database engine.
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/http/host.h"
#include "runtime/frame/page_runner.h"
#include "tests/workplan/support/plan_fixture.h"

namespace lumora::testkit {
namespace {

struct HttpReply {
  std::string head, body;
  bool whole = false;  // the chunked body ended with its last chunk
};

// One GET over loopback; the chunked body taken apart.
HttpReply fetch(unsigned short port, const std::string& path, const std::string& cookie) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string raw;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    const std::string req =
        "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie + "\r\nConnection: close\r\n\r\n";
    (void)!::write(fd, req.data(), req.size());
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) raw.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  HttpReply r;
  const auto end = raw.find("\r\n\r\n");
  if (end == std::string::npos) return r;
  r.head = raw.substr(0, end + 2);
  for (std::size_t at = end + 4; at < raw.size();) {
    const auto eol = raw.find("\r\n", at);
    if (eol == std::string::npos) break;
    const std::size_t size = std::stoul(raw.substr(at, eol - at), nullptr, 16);
    if (size == 0) {
      r.whole = raw.compare(eol, 4, "\r\n\r\n") == 0;
      break;
    }
    r.body += raw.substr(eol + 2, size);
    at = eol + 2 + size + 2;
  }
  return r;
}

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

  const HttpReply r = fetch(host.port(), "/workplan/CatlogList.asp", "LumoraSession=" + held->sessionId());
  EXPECT_THAT(r.head, ::testing::StartsWith("HTTP/1.1 200 "));
  EXPECT_THAT(r.head, ::testing::HasSubstr("\r\nTransfer-Encoding: chunked\r\n"));
  EXPECT_TRUE(r.whole);
  EXPECT_EQ(r.body.size(), whole.body.size());
  EXPECT_TRUE(r.body == whole.body);
  EXPECT_THAT(r.body, ::testing::HasSubstr("计划 &lt;2399&gt; 子"));
}

}  // namespace
}  // namespace lumora::testkit
