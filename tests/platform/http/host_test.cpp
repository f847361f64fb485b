// The host over loopback: keep-alive, the session cookie, one request of a
// session at a time, body limits, malformed requests, failing pages, static
// files and the fetch-destination guard; each with pages on the page
// threads, and with pages on one socket thread that every connection
// shares (so a page that waits there shows whether the others go on).
#define BOOST_BEAST_USE_STD_STRING_VIEW
#include "platform/http/host.h"

#include "platform/http/folder_listing.h"
#include "platform/http/public_files.h"

#include "testkit/cases.h"
#include "tests/support/fuse_mirror.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <thread>
#include <tuple>

namespace lumora::http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bh = boost::beast::http;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;

// What the streaming page writes: long, and different all along.
std::string streamedLine(int i) { return "row " + std::to_string(i) + " of the long answer\n"; }
std::string streamedText() {
  std::string s;
  for (int i = 0; i < 20000; ++i) s += streamedLine(i);
  return s;
}

// A few pages that show what the host does around them.
class FakePages final : public PageHandler {
 public:
  bool isPage(std::string_view path) const override {
    return path.size() > 4 && iequals(path.substr(path.size() - 4), ".asp");
  }
  bool servesMedia(std::string_view path) const override { return iequals(path, "/showPhoto.asp"); }
  bool servesScript(std::string_view path) const override { return iequals(path, "/lib.asp"); }
  bool answersOtherOrigins(std::string_view path) const override { return iequals(path, "/login.asp"); }

  void run(Request& req, Response& resp, Session& session) override {
    const std::string path = toLowerAscii(req.path());
    if (path == "/echo.asp") {
      const int n = session.get("n").isEmpty() ? 1 : session.get("n").toInt32() + 1;
      session.set("n", Value(n));
      resp.write("name=" + req["name"].toText() + " n=" + std::to_string(n) + " user=" +
                 session.get("user").toText());
    } else if (path == "/hold.asp" || path == "/slowhold.asp") {
      std::optional<SlowWork> aside;
      if (path == "/slowhold.asp") aside.emplace();
      const int now = ++active_;
      int seen = maxActive_.load();
      while (now > seen && !maxActive_.compare_exchange_weak(seen, now)) {
      }
      {
        std::unique_lock lock(gateMutex_);
        ++entered_;
        gateCv_.notify_all();
        gateCv_.wait(lock, [&] { return gateOpen_; });
      }
      --active_;
      resp.write("held");
    } else if (path == "/wait.asp" || path == "/waitshort.asp") {
      // Parks each request on its first run; the run after tells what it
      // was given.
      const int run = session.get("runs").isEmpty() ? 1 : session.get("runs").toInt32() + 1;
      session.set("runs", Value(run));
      if (!req.waitingSince() && req.parkable()) {
        auto ticket = std::make_shared<WaitTicket>();
        {
          std::lock_guard lock(gateMutex_);
          tickets_.push_back(ticket);
          gateCv_.notify_all();
        }
        const auto wait = path == "/waitshort.asp" ? std::chrono::milliseconds(200) : std::chrono::seconds(30);
        resp.write("never sent");
        resp.park(ticket, WaitTicket::Clock::now() + wait);
      }
      resp.write("run " + std::to_string(run) + " body=" + std::string(req.body()) + " waited=" +
                 (req.waitingSince() ? "yes" : "no"));
    } else if (path == "/throw.asp") {
      throw std::runtime_error("page failure");
    } else if (path == "/throwint.asp") {
      throw 42;
    } else if (path == "/login.asp") {
      session.set("user", Value("sa"));
      session.renewId();
      resp.write("ok");
    } else if (path == "/signin.asp") {
      session.set("user", req["user"]);
      session.renewId();
      resp.write("ok");
    } else if (path == "/guarded.asp") {
      resp.setCookie({"LumoraBrowser", "s.x", Date{2024, 3, 6, 0, 0, 0}, true});
    } else if (path == "/abandon.asp") {
      session.abandon();
    } else if (path == "/redirect.asp") {
      resp.write("dropped");
      resp.redirect("MessageBoxURL.asp?msg=删除成功");
    } else if (path == "/headers.asp") {
      resp.setExpires(0);
      resp.setCookie({"dozi_LOCK", "True", Date{2024, 3, 6, 0, 0, 0}});
      resp.addHeader("X-Test", "a\r\nInjected: yes");
      resp.write(req.form()["msg"].toText());
    } else if (path == "/big.asp") {
      std::string big(8 << 20, 'b');
      for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>('a' + (i / 4096) % 26);
      resp.binaryWrite(big);
    } else if (path == "/stream.asp" || path == "/streamfail.asp" || path == "/streamredirect.asp") {
      // Checks first, then a long answer in pieces.
      session.set("seen", Value("yes"));
      resp.addHeader("X-Before", "1");
      resp.streamPast(4096);
      // Every other line put in place, in more room than it takes.
      for (int i = 0; i < 20000; ++i) {
        const std::string line = streamedLine(i);
        if (i % 2 == 0) {
          resp.write(line);
          continue;
        }
        resp.writeWith(line.size() + 100, [&](char* to) { return std::copy(line.begin(), line.end(), to); });
      }
      resp.addHeader("X-After", "1");  // too late: the head went with the first piece
      if (path == "/streamfail.asp") throw std::runtime_error("failure after the head");
      if (path == "/streamredirect.asp") resp.redirect("elsewhere.asp");
    } else if (path == "/addr.asp") {
      resp.write(req.serverVariable("REMOTE_ADDR") + "|" + req.serverVariable("HTTP_X_LUMORA_PROXY_SECRET"));
    } else if (path == "/length.asp") {
      resp.write(std::to_string(req.totalBytes()));
    } else if (path == "/showphoto.asp") {
      resp.setContentType("image/*");
      resp.binaryWrite("GIF89a");
    } else {
      resp.write("page " + path);
    }
  }

  void openGate() {
    std::lock_guard lock(gateMutex_);
    gateOpen_ = true;
    gateCv_.notify_all();
  }
  bool waitEntered(int n) {
    std::unique_lock lock(gateMutex_);
    return gateCv_.wait_for(lock, std::chrono::seconds(3), [&] { return entered_ >= n; });
  }
  int maxActive() const { return maxActive_; }
  // The tickets of the requests parked so far, once n have parked.
  std::vector<std::shared_ptr<WaitTicket>> parked(std::size_t n) {
    std::unique_lock lock(gateMutex_);
    gateCv_.wait_for(lock, std::chrono::seconds(5), [&] { return tickets_.size() >= n; });
    return tickets_;
  }

 private:
  std::vector<std::shared_ptr<WaitTicket>> tickets_;
  std::atomic<int> active_{0}, maxActive_{0};
  std::mutex gateMutex_;
  std::condition_variable gateCv_;
  bool gateOpen_ = false;
  int entered_ = 0;
};

struct Reply {
  int status = 0;
  std::multimap<std::string, std::string, ILess> headers;
  std::string body;
  std::string header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
  std::vector<std::string> all(const std::string& name) const {
    std::vector<std::string> out;
    for (auto [a, b] = headers.equal_range(name); a != b; ++a) out.push_back(a->second);
    return out;
  }
};

// One client connection that sends raw text and reads parsed replies.
class Client {
 public:
  // from: the client's own address (any of the loopback network);
  // receiveBuffer: a small one keeps a large answer from fitting in the
  // socket buffers.
  explicit Client(unsigned short port, const char* from = nullptr, int receiveBuffer = 0) : sock_(ioContext()) {
    if (from || receiveBuffer) sock_.open(tcp::v4());
    if (receiveBuffer)
      ::setsockopt(sock_.native_handle(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (from) sock_.bind(tcp::endpoint(asio::ip::make_address(from), 0));
    sock_.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    timeval tv{5, 0};
    ::setsockopt(sock_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  // Its reads wait as long as the answer takes (a hang guard ends them).
  void waitAsLongAsItTakes() {
    timeval tv{0, 0};
    ::setsockopt(sock_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  void send(std::string_view raw) { asio::write(sock_, asio::buffer(raw)); }
  // As send; false once the server has closed the connection.
  bool trySend(std::string_view raw) {
    beast::error_code ec;
    asio::write(sock_, asio::buffer(raw), ec);
    return !ec;
  }
  Reply read(bool head = false) {
    bh::response_parser<bh::string_body> parser;
    parser.body_limit(64 << 20);
    if (head) parser.skip(true);
    beast::error_code ec;
    bh::read(sock_, buf_, parser, ec);
    Reply r;
    if (ec) return r;
    r.status = static_cast<int>(parser.get().result_int());
    for (const auto& f : parser.get()) r.headers.emplace(std::string(f.name_string()), std::string(f.value()));
    r.body = parser.get().body();
    return r;
  }
  Reply get(const std::string& target, const std::string& extra = {}) {
    send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n");
    return read();
  }
  // As get; no status when the server closed the connection instead.
  Reply tryGet(const std::string& target) {
    if (!trySend("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) return {};
    return read();
  }
  // Whether an answer (or the close) waits to be read, within ms.
  bool readable(int ms) {
    if (buf_.size() > 0) return true;
    pollfd p{sock_.native_handle(), POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
  }
  // Whether the server closed the connection.
  bool closed() {
    char c;
    beast::error_code ec;
    sock_.read_some(asio::buffer(&c, 1), ec);
    return ec == asio::error::eof || ec == asio::error::connection_reset;
  }

 private:
  // Blocking calls only: one context serves every client.
  static asio::io_context& ioContext() {
    static asio::io_context ioc;
    return ioc;
  }
  tcp::socket sock_;
  beast::flat_buffer buf_;
};

std::string cookieOf(const Reply& r, const std::string& name = "LumoraSession") {
  for (const auto& c : r.all("Set-Cookie")) {
    if (c.rfind(name + "=", 0) != 0) continue;
    return c.substr(name.size() + 1, c.find(';') - name.size() - 1);
  }
  return {};
}

std::string bigFile() {
  std::string s(300 * 1024 + 7, 'f');
  for (std::size_t i = 0; i < s.size(); i += 1000) s[i] = static_cast<char>('0' + (i / 1000) % 10);
  return s;
}

using lumora::testkit::PrintTo;

// Where the host runs pages.
struct Placement {
  std::string name;
  int ioThreads;
  bool onSocketThreads;
};

class Host : public ::testing::TestWithParam<Placement> {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("lumora_host_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "web" / "images");
    // The uploads live in the data, apart from the web folder; a file/
    // left in the web folder is not what /file/ serves.
    uploads_ = root_ / "data" / "file";
    fs::create_directories(uploads_);
    fs::create_directories(root_ / "web" / "file");
    std::ofstream(root_ / "web" / "file" / "stale.doc") << "stale";
    root_ /= "web";
    std::ofstream(root_ / "default.htm") << "<html>home</html>";
    std::ofstream(root_ / "images/Logo.GIF") << "GIF89a-logo";
    std::ofstream(uploads_ / "report.doc") << "doc";
    std::ofstream(uploads_ / "photo.PNG") << "png";
    std::ofstream(uploads_ / "page.htm") << "<script>alert(1)</script>";
    std::ofstream(uploads_ / "closed.doc") << "closed";
    fs::create_directories(uploads_ / "lina" / "37");
    std::ofstream(uploads_ / "lina" / "37" / "Clip.mp3") << "0123456789";
    std::ofstream(root_ / "images/big.swf") << bigFile();
    drawn_ = root_.parent_path() / "static";
    fs::create_directories(drawn_ / "images");
    fs::create_directories(drawn_ / "file");
    std::ofstream(drawn_ / "images/first.gif") << "GIF89a-first";
    std::ofstream(drawn_ / "images/logo.gif") << "GIF89a-drawn";
    std::ofstream(drawn_ / "file/drawn.doc") << "drawn";
    HostOptions opt;
    opt.port = 0;
    opt.ioThreads = GetParam().ioThreads;
    opt.workerThreads = 2;
    if (GetParam().onSocketThreads) opt.pagesAreQuick = [] { return true; };
    opt.maxBodyBytes = 4096;
    opt.webRoot = root_;
    opt.staticRoots = {drawn_};
    opt.uploadRoot = uploads_;
    // A signed-in session fetches what the guard names; it never sees a
    // name outside the folder.
    opt.mayFetchUpload = [this](const Session* s, std::string_view name) {
      std::lock_guard lock(askedMutex_);
      asked_.emplace_back(name);
      return s && !s->get("user").isEmpty() && name != "closed.doc";
    };
    opt.sitePrefix = "/quellin/";
    opt_ = opt;
    host_ = std::make_unique<HttpHost>(opt, pages_, store_);
    host_->start();
  }
  // Starts the host again with the options changed.
  template <class Change>
  void restart(Change change) {
    host_.reset();
    HostOptions opt = opt_;
    change(opt);
    host_ = std::make_unique<HttpHost>(opt, pages_, store_);
    host_->start();
  }
  void TearDown() override {
    pages_.openGate();
    host_.reset();
    fs::remove_all(root_.parent_path());
  }
  Client client(const char* from = nullptr) { return Client(host_->port(), from); }

  std::vector<std::string> asked() {
    std::lock_guard lock(askedMutex_);
    return asked_;
  }

  HostOptions opt_;
  fs::path root_, uploads_, drawn_;
  std::mutex askedMutex_;
  std::vector<std::string> asked_;
  FakePages pages_;
  SessionStore store_;
  std::unique_ptr<HttpHost> host_;
};

TEST_P(Host, KeepAliveCarriesTwoRequestsAndTheSessionCookie) {
  Client c = client();
  const Reply first = c.get("/echo.asp?name=%E4%B8%AD");
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "name=中 n=1 user=");
  EXPECT_EQ(first.header("Content-Type"), "text/html; charset=utf-8");
  const std::vector<std::string> cookies = first.all("Set-Cookie");
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_NE(cookies[0].find("; HttpOnly"), std::string::npos);
  EXPECT_NE(cookies[0].find("; SameSite=Strict"), std::string::npos);
  EXPECT_NE(cookies[0].find("; Path=/"), std::string::npos);
  const std::string id = cookieOf(first);
  EXPECT_EQ(id.size(), 32u);

  const Reply second = c.get("/Echo.ASP?name=b", "Cookie: other=1; LumoraSession=" + id + "\r\n");
  EXPECT_EQ(second.status, 200);
  EXPECT_EQ(second.body, "name=b n=2 user=");
  EXPECT_TRUE(second.all("Set-Cookie").empty());
}

// Requests without a cookie to pages that write nothing into the session
// leave no session behind and get no cookie; the first page that writes
// makes one.
TEST_P(Host, ACookielessRequestGetsASessionOnlyWhenAPageWritesIntoIt) {
  Client c = client();
  for (int i = 0; i < 50; ++i) {
    const Reply r = c.get("/plain.asp");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "page /plain.asp");
    EXPECT_TRUE(r.all("Set-Cookie").empty());
  }
  EXPECT_EQ(store_.size(), 0u);
  // A cookie the store does not hold is not adopted either.
  EXPECT_TRUE(c.get("/plain.asp", "Cookie: LumoraSession=madeup\r\n").all("Set-Cookie").empty());
  EXPECT_EQ(store_.size(), 0u);
  const std::string id = cookieOf(c.get("/echo.asp"));
  ASSERT_EQ(id.size(), 32u);
  EXPECT_EQ(store_.size(), 1u);
  EXPECT_EQ(store_.visitors(), 1u);
  EXPECT_EQ(c.get("/echo.asp", "Cookie: LumoraSession=" + id + "\r\n").body, "name= n=2 user=");
  // A sign-in holds its session as signed in.
  cookieOf(c.get("/login.asp"));
  EXPECT_EQ(store_.size(), 2u);
  EXPECT_EQ(store_.visitors(), 1u);
}

TEST_P(Host, PipelinedRequestsAnswerInOrder) {
  Client c = client();
  c.send("GET /echo.asp?name=1 HTTP/1.1\r\nHost: x\r\n\r\nGET /default.htm HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(c.read().body, "name=1 n=1 user=");
  EXPECT_EQ(c.read().body, "<html>home</html>");
}

TEST_P(Host, LoginIssuesANewIdWithTheKeysAndAbandonForgets) {
  Client c = client();
  const std::string oldId = cookieOf(c.get("/echo.asp"));
  const Reply login = c.get("/login.asp", "Cookie: LumoraSession=" + oldId + "\r\n");
  const std::string newId = cookieOf(login);
  ASSERT_FALSE(newId.empty());
  EXPECT_NE(newId, oldId);
  EXPECT_EQ(c.get("/echo.asp", "Cookie: LumoraSession=" + newId + "\r\n").body, "name= n=2 user=sa");
  // The old id is gone: it starts a session of its own.
  const Reply stale = c.get("/echo.asp", "Cookie: LumoraSession=" + oldId + "\r\n");
  EXPECT_EQ(stale.body, "name= n=1 user=");
  EXPECT_NE(cookieOf(stale), oldId);

  c.get("/abandon.asp", "Cookie: LumoraSession=" + newId + "\r\n");
  EXPECT_EQ(c.get("/echo.asp", "Cookie: LumoraSession=" + newId + "\r\n").body, "name= n=1 user=");
}

// A page of another origin (another port, a sibling name) sends the session
// cookie along: its posts are refused before the page runs, but for the
// sign-in pages; what runs, runs in a session of its own that is neither
// held nor sent, even when the page signs it in.
TEST_P(Host, RequestsFromAnotherOriginRunWithoutTheSession) {
  Client c = client();
  const std::string id = cookieOf(c.get("/login.asp"));
  ASSERT_FALSE(id.empty());
  const std::string cookie = "Cookie: LumoraSession=" + id + "\r\n";
  const std::size_t held = store_.size();
  const auto post = [&](const std::string& path, const std::string& extra) {
    c.send("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + cookie + extra +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 6\r\n\r\nname=x");
    return c.read();
  };
  for (const std::string from : {"Sec-Fetch-Site: same-site\r\n", "Sec-Fetch-Site: cross-site\r\n",
                                 "Origin: http://127.0.0.1:9090\r\n", "Origin: null\r\n"}) {
    SCOPED_TRACE(from);
    const Reply refused = post("/echo.asp", from);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body, "对不起,请在本系统的页面中提交!");
    EXPECT_TRUE(refused.all("Set-Cookie").empty());
    const Reply signIn = post("/login.asp", from);
    EXPECT_EQ(signIn.body, "ok") << "the sign-in page answers for itself";
    EXPECT_TRUE(signIn.all("Set-Cookie").empty()) << "its session is neither held nor sent";
    const Reply read = c.get("/echo.asp", cookie + from);
    EXPECT_EQ(read.body, "name= n=1 user=") << "a GET runs without the session";
    EXPECT_TRUE(read.all("Set-Cookie").empty());
    EXPECT_EQ(c.get("/file/report.doc", cookie + from).status, 404) << "the guard sees no session";
  }
  EXPECT_EQ(store_.size(), held);
  // From the site itself, and from a client that says nothing of where it
  // is (the notifier, a script), the session is there as before.
  int n = 0;
  for (const std::string own : {"Sec-Fetch-Site: same-origin\r\n", "Sec-Fetch-Site: none\r\n",
                                "Origin: http://127.0.0.1\r\n", ""}) {
    SCOPED_TRACE(own);
    EXPECT_EQ(post("/echo.asp", own).body, "name=x n=" + std::to_string(++n) + " user=sa");
  }
  EXPECT_EQ(c.get("/file/report.doc", cookie + "Sec-Fetch-Site: same-origin\r\n").body, "doc");
}

TEST_P(Host, OneSessionRunsOneAtATimeWithoutHoldingWorkers) {
  const std::string id = cookieOf(client().get("/echo.asp"));
  const std::string cookie = "Cookie: LumoraSession=" + id + "\r\n";
  std::vector<Client> frames;
  for (int i = 0; i < 6; ++i) {
    frames.push_back(client());
    frames.back().send("GET /hold.asp HTTP/1.1\r\nHost: x\r\n" + cookie + "\r\n");
  }
  ASSERT_TRUE(pages_.waitEntered(1));
  // Two workers only: if the five waiting frames held threads, this would hang.
  Client other = client();
  const Reply r = other.get("/echo.asp?name=other");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "name=other n=1 user=");
  pages_.openGate();
  for (auto& f : frames) EXPECT_EQ(f.read().body, "held");
  EXPECT_EQ(pages_.maxActive(), 1);
}

TEST_P(Host, SlowWorkStandsAsideSoOtherPagesKeepTheirThreads) {
  // Two page threads, five sessions waiting on slow work: each wait hands
  // its thread on, so all five run and another page is still answered.
  std::vector<Client> waiting;
  for (int i = 0; i < 5; ++i) {
    waiting.push_back(client());
    waiting.back().send("GET /slowhold.asp HTTP/1.1\r\nHost: x\r\n\r\n");
  }
  ASSERT_TRUE(pages_.waitEntered(5));
  Client other = client();
  EXPECT_EQ(other.get("/echo.asp?name=other").body, "name=other n=1 user=");
  pages_.openGate();
  for (auto& w : waiting) EXPECT_EQ(w.read().body, "held");
  EXPECT_EQ(pages_.maxActive(), 5);
  // The extra threads end with the waits: ordinary pages still run.
  EXPECT_EQ(other.get("/echo.asp?name=again").status, 200);
}

// A page that must wait for other requests parks its request: no thread
// is held meanwhile, its session's next request waits behind it, and once
// woken the page runs again on the request as it came.
TEST_P(Host, AParkedRequestHoldsNoThreadAndRunsAgainWhenWoken) {
  std::vector<Client> parked;
  for (int i = 0; i < 5; ++i) {
    parked.push_back(client());
    const std::string body = "n=" + std::to_string(i);
    parked.back().send("POST /wait.asp HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\n\r\n" + body);
  }
  ASSERT_EQ(pages_.parked(5).size(), 5u);
  // Two page threads (or one socket thread): five parked would hold them all.
  Client other = client();
  EXPECT_EQ(other.get("/echo.asp?name=other").body, "name=other n=1 user=");
  for (auto& p : parked) EXPECT_FALSE(p.readable(50)) << "nothing is answered before the wake";
  for (const auto& ticket : pages_.parked(5)) ticket->wake();
  for (int i = 0; i < 5; ++i) {
    const Reply r = parked[i].read();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "run 2 body=n=" + std::to_string(i) + " waited=yes") << "the body as sent, a fresh answer";
  }
}

TEST_P(Host, AParkedRequestRunsAgainWhenItsTimeComes) {
  Client c = client();
  const auto start = std::chrono::steady_clock::now();
  const Reply r = c.get("/waitshort.asp");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(r.body, "run 2 body= waited=yes");
  // The session keeps its lane while parked: its next request comes after.
  const std::string cookie = "Cookie: LumoraSession=" + cookieOf(r) + "\r\n";
  Client again = client(), behind = client();
  again.send("GET /waitshort.asp HTTP/1.1\r\nHost: x\r\n" + cookie + "\r\n");
  ASSERT_EQ(pages_.parked(2).size(), 2u);
  behind.send("GET /echo.asp HTTP/1.1\r\nHost: x\r\n" + cookie + "\r\n");
  EXPECT_FALSE(behind.readable(100));
  EXPECT_EQ(again.read().body, "run 4 body= waited=yes");
  EXPECT_THAT(behind.read().body, ::testing::StartsWith("name= n=1"));
}

// A host that goes with requests parked lets them go unanswered, and a
// wake that comes after reaches nothing.
TEST_P(Host, AHostThatGoesDropsItsParkedRequests) {
  Client c = client();
  c.send("GET /wait.asp HTTP/1.1\r\nHost: x\r\n\r\n");
  const auto tickets = pages_.parked(1);
  ASSERT_EQ(tickets.size(), 1u);
  host_.reset();
  EXPECT_TRUE(c.closed());
  tickets[0]->wake();
}

TEST_P(Host, OversizeBodiesGet413) {
  {
    Client c = client();
    c.send("POST /echo.asp HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n");
    EXPECT_EQ(c.read().status, 413);  // answered before any of the body is sent
  }
  {
    Client c = client();
    const std::string chunk(3000, 'a');
    c.send("POST /echo.asp HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nbb8\r\n" + chunk +
           "\r\nbb8\r\n" + chunk + "\r\n0\r\n\r\n");
    EXPECT_EQ(c.read().status, 413);
  }
  {
    Client c = client();
    const std::string body = "name=" + std::string(4000, 'z');
    c.send("POST /echo.asp HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    const Reply r = c.read();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body.size(), std::string("name= n=1 user=").size() + 4000);
  }
}

TEST_P(Host, MalformedRequestsGet400AndTheServerGoesOn) {
  const char* cases[] = {
      "GARBAGE\r\n\r\n",
      "GET\r\n\r\n",
      "GET /echo.asp HTTP/1.1\r\nHost: x\r\nNo colon here\r\n\r\n",
      "GET /echo.asp HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\n",
      "GET /echo.asp HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n",
      "GET echo.asp HTTP/1.1\r\nHost: x\r\n\r\n",
      "GET /echo.asp HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
  };
  for (const char* raw : cases) {
    SCOPED_TRACE(raw);
    Client c = client();
    c.send(raw);
    EXPECT_EQ(c.read().status, 400);
    EXPECT_TRUE(c.closed());
  }
  EXPECT_EQ(client().get("/echo.asp").status, 200);
}

TEST_P(Host, AFailingPageGets500AndTheServerGoesOn) {
  Client c = client();
  for (const char* page : {"/throw.asp", "/throwint.asp"}) {
    SCOPED_TRACE(page);
    const Reply r = c.get(page);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, "500 Internal Server Error");
  }
  EXPECT_EQ(c.get("/echo.asp").status, 200);
}

TEST_P(Host, RedirectAndResponseHeaders) {
  Client c = client();
  const Reply r = c.get("/redirect.asp");
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(r.header("Location"), "MessageBoxURL.asp?msg=%E5%88%A0%E9%99%A4%E6%88%90%E5%8A%9F");
  EXPECT_EQ(r.body, "");

  const std::string body = "msg=" + urlEncode("中文 & more");
  c.send("POST /headers.asp HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  const Reply h = c.read();
  EXPECT_EQ(h.body, "中文 & more");
  EXPECT_FALSE(h.header("Expires").empty());
  EXPECT_EQ(h.header("Cache-Control"), "private");
  EXPECT_EQ(h.header("X-Test"), "aInjected: yes");  // the line break is gone
  EXPECT_EQ(h.header("Injected"), "");
  bool lockCookie = false;
  for (const auto& v : h.all("Set-Cookie"))
    if (v.rfind("dozi_LOCK=True; expires=", 0) == 0 && v.find(" GMT; path=/") != std::string::npos)
      lockCookie = true;
  EXPECT_TRUE(lockCookie);
}

TEST_P(Host, StaticFilesWithValidators) {
  Client c = client();
  const Reply r = c.get("/IMAGES/logo.gif");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "GIF89a-logo");
  EXPECT_EQ(r.header("Content-Type"), "image/gif");
  const std::string etag = r.header("ETag");
  const std::string modified = r.header("Last-Modified");
  ASSERT_FALSE(etag.empty());
  ASSERT_FALSE(modified.empty());
  EXPECT_EQ(r.header("X-Content-Type-Options"), "");

  EXPECT_EQ(c.get("/images/Logo.GIF", "If-None-Match: " + etag + "\r\n").status, 304);
  EXPECT_EQ(c.get("/images/Logo.GIF", "If-None-Match: \"other\"\r\n").status, 200);
  EXPECT_EQ(c.get("/images/Logo.GIF", "If-Modified-Since: " + modified + "\r\n").status, 304);
  EXPECT_EQ(c.get("/images/Logo.GIF", "If-Modified-Since: Sat, 01 Jan 2000 00:00:00 GMT\r\n").status, 200);

  const Reply home = c.get("/");
  EXPECT_EQ(home.body, "<html>home</html>");
  EXPECT_EQ(home.header("Content-Type"), "text/html; charset=utf-8");

  c.send("HEAD /images/logo.gif HTTP/1.1\r\nHost: x\r\n\r\n");
  const Reply head = c.read(/*head=*/true);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("Content-Length"), "11");
  EXPECT_EQ(c.get("/default.htm").status, 200);  // the connection still reads well

  EXPECT_EQ(c.get("/nothing.htm").status, 404);
  EXPECT_EQ(c.get("/%2e%2e/%2e%2e/etc/passwd").status, 404);
  EXPECT_EQ(c.get("/images/..%2f..%2fdefault.htm").status, 404);
}

TEST_P(Host, TheSitePrefixAnswersAsTheSiteItself) {
  Client c = client();
  EXPECT_EQ(c.get("/quellin/images/Logo.GIF").body, "GIF89a-logo");
  EXPECT_EQ(c.get("/QUELLIN/echo.asp?name=x").body, "name=x n=1 user=");
  EXPECT_EQ(c.get("/quellin/file/report.doc").status, c.get("/file/report.doc").status);
  const std::string cookie = "Cookie: LumoraSession=" + cookieOf(c.get("/login.asp")) + "\r\n";
  EXPECT_EQ(c.get("/quellin/file/report.doc", cookie).body, "doc");
  EXPECT_EQ(c.get("/quellin/%2e%2e/web/default.htm").status, 404);
  EXPECT_EQ(c.get("/quellin/../default.htm").status, 404);
  EXPECT_EQ(c.get("/quellinx/images/Logo.GIF").status, 404);
  EXPECT_EQ(c.get("/quellin").status, 404);
}

// A folder asked without its final "/" is sent to it, as sent (the site
// prefix and the query kept); a file asked with one is none.
TEST_P(Host, AFolderIsHandedItsSlashAndAFileHasNone) {
  fs::create_directories(root_ / "sub");
  std::ofstream(root_ / "sub" / "default.htm") << "<html>sub</html>";
  Client c = client();
  struct Case {
    const char* address;
    int status;
    const char* location;
  };
  for (const Case& k : {Case{"/sub", 301, "/sub/"}, Case{"/SUB?a=1", 301, "/SUB/?a=1"},
                        Case{"/quellin/sub", 301, "/quellin/sub/"}, Case{"/sub/", 200, ""},
                        Case{"/sub/default.htm/", 404, ""}, Case{"/default.htm/", 404, ""}}) {
    const Reply r = c.get(k.address);
    EXPECT_EQ(r.status, k.status) << k.address;
    EXPECT_EQ(r.header("Location"), k.location) << k.address;
  }
}

// A served file's close is a call of its file server that may wait (FUSE's
// flush): each close the host makes below a mirror is made under the busy
// mark, so that while it waits on a stopped daemon the same socket thread's
// other connections are answered. The host's closes an answer reaches
// (a 304's file, a folder's default.htm handed its "/", a body once sent),
// each on a mirror of its own, since bindfs is asked to flush only once;
// its folders are walked on the local disk before it is mounted, so that
// the judge opens the file once, closes none and hands it on.
TEST_P(Host, AFileServersCloseHoldsUpNoOtherAnswerOnItsThread) {
  if (GetParam().ioThreads != 1) GTEST_SKIP() << "one socket thread: the answers below share it";
  struct Case {
    const char* name;
    const char* asked;  // below the mirror
    bool conditional;   // with the file's ETag
    int status;
  };
  const Case cases[] = {{"a 304's file", "pub.txt", true, 304},
                        {"a folder's default.htm, asked without its '/'", "sub", false, 301},
                        {"a body sent whole", "pub.txt", false, 200}};
  // Folders another machine shares: each answer below them is walked.
  detail::judgeFoldersShared(true);
  restart([](HostOptions&) {});
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string n = "mirror" + std::to_string(++k);
    const fs::path at = root_ / n, source = root_.parent_path() / ("source-" + n);
    fs::create_directories(at / "sub");
    std::ofstream(at / "prime.txt") << "local";
    std::ofstream(at / "sub" / "prime.txt") << "local";
    {
      Client prime = client();
      ASSERT_EQ(prime.get("/" + n + "/prime.txt").status, 200);
      ASSERT_EQ(prime.get("/" + n + "/sub/prime.txt").status, 200);
    }
    fs::create_directories(source / "sub");
    std::ofstream(source / "pub.txt") << "mirror-public";
    std::ofstream(source / "sub" / "default.htm") << "<html>sub</html>";
    // Over the walked local folder; the kernel keeps the file's status, so that a body the judge read
    // once is read again from its cache.
    const testsupport::Mirror mirror(source, at, "-o nonempty,attr_timeout=86400,entry_timeout=86400");
    if (!mirror.mounted()) GTEST_SKIP() << "no FUSE mount here (/dev/fuse, bindfs): the mirror's rows are passed over";
    const pid_t daemon = mirror.daemon();
    ASSERT_GT(daemon, 0);
    struct stat st {};
    ASSERT_EQ(::stat((source / "pub.txt").c_str(), &st), 0);
    char etag[64];
    std::snprintf(etag, sizeof etag, "\"%llx-%llx\"", static_cast<unsigned long long>(st.st_size),
                  static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
                      static_cast<unsigned long long>(st.st_mtim.tv_nsec));
    // Once judged, nothing more is asked of the daemon but the body's reads and the host's close.
    std::atomic<pid_t> socketThread{0};
    detail::asNextFindReturns([&] {
      ::kill(daemon, SIGSTOP);
      socketThread = static_cast<pid_t>(::gettid());
    });
    Reply held;
    std::thread first([&] {
      Client asker = client();
      held = asker.get("/" + n + "/" + c.asked, c.conditional ? "If-None-Match: " + std::string(etag) + "\r\n" : "");
    });
    // A hang guard only: a close made without the mark holds every answer of its thread.
    std::promise<void> done;
    std::atomic<bool> guardFired{false};
    std::thread guard([&, go = done.get_future()]() mutable {
      if (go.wait_for(std::chrono::minutes(2)) == std::future_status::ready) return;
      guardFired = true;
      ADD_FAILURE() << c.name << ": an answer of the socket thread waited on the mirror's daemon";
      ::kill(daemon, SIGCONT);
    });
    // Its close, or a body's read (read past the kernel's pages of a file
    // server that names files by path), waits on the daemon.
    while (!guardFired && (socketThread == 0 || !testsupport::waitsInACall(socketThread, SYS_close)))
      std::this_thread::yield();
    Client other = client();
    other.waitAsLongAsItTakes();
    EXPECT_EQ(other.get("/images/logo.gif").body, "GIF89a-logo") << "while the close waits";
    done.set_value();
    guard.join();
    ::kill(daemon, SIGCONT);
    first.join();
    EXPECT_EQ(held.status, c.status) << "once the daemon goes on";
    if (c.status == 200) EXPECT_EQ(held.body, "mirror-public");
  }
  detail::judgeFoldersShared(false);
}

// The drawn set fills in what the web folder lacks, and never stands in for
// the upload folder.
TEST_P(Host, TheDrawnSetIsServedAfterTheWebFolder) {
  Client c = client();
  const Reply first = c.get("/Images/First.GIF");
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "GIF89a-first");
  EXPECT_EQ(first.header("Content-Type"), "image/gif");
  EXPECT_EQ(c.get("/images/logo.gif").body, "GIF89a-logo");
  EXPECT_EQ(c.get("/images/none.gif").status, 404);
  const std::string cookie = "Cookie: LumoraSession=" + cookieOf(c.get("/login.asp")) + "\r\n";
  EXPECT_EQ(c.get("/file/drawn.doc", cookie).status, 404);
}

// What a restore keeps inside an upload folder that is a mount point of its
// own is never served, whatever the guard says and however it is spelt.
TEST_P(Host, ARestoresStagingInsideTheUploadFolderIsNeverServed) {
  for (const char* name : {".restore-staging/report.doc", ".restore-aside/lina/37/Clip.mp3", ".restore-aside.2/a.doc"}) {
    fs::create_directories((uploads_ / name).parent_path());
    std::ofstream(uploads_ / name) << "staged";
  }
  Client c = client();
  const std::string cookie = "Cookie: LumoraSession=" + cookieOf(c.get("/login.asp")) + "\r\n";
  for (const char* address : {"/file/.restore-staging/report.doc", "/file/.RESTORE-Staging/Report.doc",
                              "/file/.restore-aside/lina/37/Clip.mp3", "/file/.restore-aside.2/a.doc",
                              "/file/%2erestore-staging/report.doc"})
    EXPECT_EQ(c.get(address, cookie).status, 404) << address;
  EXPECT_EQ(c.get("/file/report.doc", cookie).body, "doc");
}

TEST_P(Host, LargeResponsesArriveWholeOnAKeptConnection) {
  Client c = client();
  const Reply page = c.get("/big.asp");
  ASSERT_EQ(page.body.size(), 8u << 20);
  EXPECT_EQ(page.body[4096 * 27], 'b');
  EXPECT_EQ(page.body[4096 * 28], 'c');
  const Reply file = c.get("/images/BIG.swf");
  EXPECT_EQ(file.header("Content-Type"), "application/x-shockwave-flash");
  EXPECT_EQ(file.body, bigFile());
  EXPECT_EQ(c.get("/echo.asp").status, 200);
}

TEST_P(Host, UploadsAreNotSniffedAndOnlyPicturesShowInline) {
  Client c = client();
  const std::string cookie = "Cookie: LumoraSession=" + cookieOf(c.get("/login.asp")) + "\r\n";
  struct Case {
    const char* path;
    bool attachment;
  } cases[] = {{"/file/report.doc", true}, {"/File/Page.htm", true}, {"/file/photo.png", false},
               {"/%66ile/photo.png", false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.path);
    const Reply r = c.get(k.path, cookie);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(r.header("Content-Disposition"), k.attachment ? "attachment" : "");
  }
}

// A file the guard decided for one session is kept by no shared cache, and
// a browser's copy is asked for again, through the guard, before it is used.
TEST_P(Host, GuardedFilesAreNotKeptBySharedCaches) {
  Client c = client();
  const std::string cookie = "Cookie: LumoraSession=" + cookieOf(c.get("/login.asp")) + "\r\n";
  const Reply whole = c.get("/file/lina/37/Clip.mp3", cookie);
  const std::size_t askedBefore = asked().size();
  const Reply part = c.get("/file/lina/37/Clip.mp3", cookie + "Range: bytes=0-3\r\n");
  const Reply again = c.get("/file/lina/37/Clip.mp3", cookie + "If-None-Match: " + whole.header("ETag") + "\r\n");
  for (const auto& [what, r, status] : {std::tuple{"200", &whole, 200}, {"206", &part, 206}, {"304", &again, 304}}) {
    SCOPED_TRACE(what);
    EXPECT_EQ(r->status, status);
    EXPECT_EQ(r->header("Cache-Control"), "private, no-cache");
  }
  EXPECT_EQ(asked().size(), askedBefore + 2) << "the revalidation passed the guard";
  EXPECT_EQ(c.get("/file/closed.doc", cookie + "If-None-Match: *\r\n").status, 404);
  // The web folder's own files are no one's.
  EXPECT_EQ(c.get("/Images/First.GIF").header("Cache-Control"), "");
}

TEST_P(Host, UploadsGoOnlyWhereTheGuardOpensThemAndComeFromTheUploadFolder) {
  Client c = client();
  // Refused, missing and outside the folder all read as not there.
  EXPECT_EQ(c.get("/file/report.doc").status, 404);
  const std::string visitor = "Cookie: LumoraSession=" + cookieOf(c.get("/echo.asp")) + "\r\n";
  EXPECT_EQ(c.get("/file/report.doc", visitor).status, 404);
  EXPECT_EQ(c.get("/file/report.doc", "Cookie: LumoraSession=madeup\r\n").status, 404);
  const std::string cookie = "Cookie: LumoraSession=" + cookieOf(c.get("/login.asp")) + "\r\n";
  const Reply r = c.get("/file/report.doc", cookie);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "doc");
  EXPECT_EQ(c.get("/file/closed.doc", cookie).status, 404);
  EXPECT_EQ(c.get("/file/stale.doc", cookie).status, 404);
  EXPECT_EQ(c.get("/file/../default.htm", cookie).status, 404);
  EXPECT_EQ(c.get("/file/lina/37/clip.MP3", cookie).body, "0123456789");
  // The guard hears the stored name as it lies in the folder, and only of
  // files that are there.
  const std::vector<std::string> heard = asked();
  EXPECT_THAT(heard, ::testing::Contains("lina/37/Clip.mp3"));
  EXPECT_THAT(heard, ::testing::Not(::testing::Contains("stale.doc")));
  EXPECT_THAT(heard, ::testing::Not(::testing::Contains("../default.htm")));
}

// Every way of writing the address of one stored file, generated from the
// ways of writing each separator and each part: it is the file's address
// (its readers get it, everyone else 404) or refused (404 to all), the same
// for every layout of the upload folder and through the site prefix.
struct AddressForm {
  std::string name;
  std::string address;
  bool isTheFile;
};

std::vector<AddressForm> addressFormsOf(const std::vector<std::string>& parts) {
  struct Separator {
    const char* name;
    const char* text;
    bool same;
  };
  const Separator separators[] = {
      {"slash", "/", true},          {"%2F", "%2F", false},     {"%2f", "%2f", false},
      {"%5C", "%5C", false},         {"%5c", "%5c", false},     {"backslash", "\\", false},
      {"%252F", "%252F", false},     {"double slash", "//", false}, {"./", "/./", false},
      {"../", "/x/../", false},      {"%00", "%00/", false},    {"%2e%2e/", "/x/%2e%2e/", false},
  };
  struct Spelling {
    const char* name;
    std::string (*spell)(const std::string&);
    bool same;
  };
  const Spelling spellings[] = {
      {"as stored", [](const std::string& p) { return p; }, true},
      {"capitals", [](const std::string& p) { return toUpperAscii(p); }, true},
      {"escaped letter", [](const std::string& p) {
         char hex[4];
         std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(p[0]));
         return hex + p.substr(1);
       }, true},
      {"lower-case escape", [](const std::string& p) {
         char hex[4];
         std::snprintf(hex, sizeof hex, "%%%02x", static_cast<unsigned char>(p[0]));
         return hex + p.substr(1);
       }, true},
      {"NUL after", [](const std::string& p) { return p + "%00"; }, false},
      {"overlong slash after", [](const std::string& p) { return p + "%c0%af"; }, false},
      {"overlong dots", [](const std::string&) { return std::string("%c0%ae%c0%ae"); }, false},
      {"%2F inside", [](const std::string& p) { return p.substr(0, 1) + "%2F" + p.substr(1); }, false},
  };
  const auto join = [&](std::size_t at, const std::string& sep, std::size_t spelt, const std::string& spelling) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      out += i == 0 ? "/" : i == at ? sep : "/";
      out += i == spelt ? spelling : parts[i];
    }
    return out;
  };
  std::vector<AddressForm> out;
  for (std::size_t at = 1; at < parts.size(); ++at)
    for (const Separator& s : separators)
      out.push_back({std::string(s.name) + " before part " + std::to_string(at), join(at, s.text, 99, ""), s.same});
  for (std::size_t at = 0; at < parts.size(); ++at)
    for (const Spelling& s : spellings)
      out.push_back({std::string(s.name) + " in part " + std::to_string(at), join(0, "", at, s.spell(parts[at])),
                     s.same});
  out.push_back({"final slash", join(0, "", 99, "") + "/", false});
  const std::size_t plain = out.size();
  for (std::size_t i = 0; i < plain; ++i)
    out.push_back({"prefixed, " + out[i].name, "/quellin" + out[i].address, out[i].isTheFile});
  out.push_back({"%2F after the prefix", "/quellin%2F" + join(0, "", 99, "").substr(1), false});
  return out;
}

TEST_P(Host, EveryFormOfAnUploadAddressIsTheFilesOrRefused) {
  struct Layout {
    const char* name;
    fs::path uploads;
  };
  const fs::path web = root_, data = root_.parent_path() / "data";
  // The web folder holds a stray file/ (an earlier site) whose copy of the
  // name answers no one, whatever the layout.
  fs::create_directories(web / "file" / "lina");
  std::ofstream(web / "file" / "lina" / "Pic.gif") << "stray";
  const Layout layouts[] = {
      {"uploads in the data folder", data / "file"},
      {"uploads named otherwise in the web folder", web / "uploads"},
      {"uploads at file/ in the web folder", web / "file"},
  };
  const std::vector<AddressForm> forms = addressFormsOf({"file", "lina", "Pic.gif"});
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    fs::create_directories(layout.uploads / "lina");
    std::ofstream(layout.uploads / "lina" / "Pic.gif") << "upload";
    restart([&](HostOptions& o) {
      o.uploadRoot = layout.uploads;
      o.privateFolders = {data};
      o.mayFetchUpload = [](const Session* s, std::string_view name) {
        const std::string user = s ? s->get("user").toText() : std::string();
        return name == "lina/Pic.gif" && (user == "lina" || user == "recipient");
      };
    });
    Client c = client();
    struct Reader {
      const char* name;
      std::string cookie;
      bool reads;
    };
    const auto signIn = [&](const char* user) {
      return "Cookie: LumoraSession=" + cookieOf(c.get(std::string("/signin.asp?user=") + user)) + "\r\n";
    };
    const Reader readers[] = {{"the uploader", signIn("lina"), true},
                              {"a recipient", signIn("recipient"), true},
                              {"another staff member", signIn("other"), false},
                              {"a portal customer", signIn("customer"), false},
                              {"a visitor", "", false}};
    for (const AddressForm& form : forms)
      for (const Reader& reader : readers) {
        SCOPED_TRACE(form.name + " " + form.address + " to " + reader.name);
        const Reply r = c.get(form.address, reader.cookie);
        if (form.isTheFile && reader.reads) {
          EXPECT_EQ(r.status, 200);
          EXPECT_EQ(r.body, "upload");
        } else {
          EXPECT_EQ(r.status, 404);
        }
      }
    if (layout.uploads != web / "file") EXPECT_EQ(c.get("/uploads/lina/Pic.gif", readers[0].cookie).status, 404);
  }
}

// Wherever a private place lies, and however the web folder reaches it
// (links, a static root above it, a copy of another installation inside),
// no address answers it; the public files beside them still are served.
TEST_P(Host, NoPrivatePlaceIsServed) {
  const fs::path web = root_, top = root_.parent_path(), data = top / "data";
  fs::create_directories(data / "registry");
  std::ofstream(data / "registry" / "registry") << "ConnectString";
  std::ofstream(data / "registry" / "machine.key") << "key";
  std::ofstream(data / "LumoraOASample.db") << "db";
  std::ofstream(uploads_ / ".lumora-owner") << "store x";
  fs::create_directory_symlink(data, web / "d");
  fs::create_directory_symlink(data / "registry", web / "r");
  fs::create_directory_symlink(uploads_, web / "u");
  fs::create_directory_symlink(web / "file", web / "s");
  fs::create_symlink(data / "LumoraOASample.db", web / "images" / "sample.gif");
  fs::create_directories(web / "other" / "registry");
  std::ofstream(web / "other" / "registry" / "registry") << "another store";
  std::ofstream(web / "other" / "registry" / "machine.key") << "its key";
  std::ofstream(web / "other" / "LumoraOA.db") << "another db";
  fs::create_directories(web / "otherstore");
  std::ofstream(web / "otherstore" / "registry") << "a store kept apart";
  std::ofstream(web / "otherstore" / "machine.key") << "its key";
  fs::create_directories(web / "pics");
  std::ofstream(web / "pics" / ".lumora-owner") << "store y";
  std::ofstream(web / "pics" / "a.gif") << "GIF89a";
  fs::create_directories(web / "File" / "sub");
  std::ofstream(web / "File" / "sub" / "default.htm") << "old site";
  // The static set above the data folder: the data folder is no part of it.
  restart([&](HostOptions& o) {
    o.staticRoots = {drawn_, top};
    o.privateFolders = {data, data / "registry"};
  });
  Client c = client();
  const std::string signedIn = "Cookie: LumoraSession=" + cookieOf(c.get("/login.asp")) + "\r\n";
  const char* refused[] = {
      "/d/LumoraOASample.db",         "/d/registry/machine.key", "/d/file/report.doc", "/r/registry",
      "/r/machine.key",               "/u/report.doc",           "/s/stale.doc",       "/images/sample.gif",
      "/other/LumoraOA.db",           "/other/registry/registry", "/otherstore/registry",
      "/otherstore/machine.key",      "/pics/a.gif",             "/pics/.lumora-owner", "/file/.lumora-owner",
      "/data/LumoraOASample.db",      "/data/registry/machine.key", "/data/file/report.doc",
      "/web/file/stale.doc",          "/file%2Fstale.doc",       "/FILE/stale.doc",    "/file/sub/",
      "/File/sub/default.htm",        "/file",                   "/FILE/",
  };
  for (const char* address : refused)
    for (const std::string& cookie : {std::string(), signedIn}) {
      SCOPED_TRACE(std::string(address) + (cookie.empty() ? " to a visitor" : " signed in"));
      EXPECT_EQ(c.get(address, cookie).status, 404);
    }
  for (const char* address : {"/images/Logo.GIF", "/Images/First.GIF", "/web/default.htm", "/"}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(c.get(address).status, 200);
  }
  EXPECT_EQ(c.get("/file/report.doc", signedIn).body, "doc");
}

// One static answer of a file reached through no link asks the file system
// no more than the previous build did (a status to find the file, a status
// and an open to send it; a HEAD the two statuses), however deep the web
// folder lies: what is public was judged once, at the first answer.
TEST_P(Host, AStaticAnswerCostsWhatItDidAtAnyDepth) {
  constexpr std::uint64_t kBefore = 3, kBeforeHead = 2;
  fs::path deep = root_.parent_path() / "deep";
  for (int i = 0; i < 10; ++i) deep /= "f" + std::to_string(i);
  fs::create_directories(deep / "images");
  std::ofstream(deep / "images" / "Logo.GIF") << "GIF89a-logo";
  std::vector<std::uint64_t> counted;
  for (const fs::path& web : {root_, deep}) {
    SCOPED_TRACE(web.string());
    restart([&](HostOptions& o) { o.webRoot = web; });
    Client c = client();
    for (const bool head : {false, true}) {
      const auto ask = [&] {
        if (!head) return c.get("/images/Logo.GIF");
        c.send("HEAD /images/Logo.GIF HTTP/1.1\r\nHost: x\r\n\r\n");
        return c.read(/*head=*/true);
      };
      ASSERT_EQ(ask().status, 200);
      detail::countFileCalls(true);
      const Reply r = ask();
      counted.push_back(detail::fileCallsCounted());
      detail::countFileCalls(false);
      EXPECT_EQ(r.status, 200);
      if (!head) EXPECT_EQ(r.body, "GIF89a-logo");
      EXPECT_LE(counted.back(), head ? kBeforeHead : kBefore) << (head ? "HEAD" : "GET");
    }
  }
  EXPECT_EQ(counted[2], counted[0]) << "GET, 10 folders deeper";
  EXPECT_EQ(counted[3], counted[1]) << "HEAD, 10 folders deeper";
}

TEST_P(Host, UploadsAnswerOneByteRange) {
  Client c = client();
  const std::string cookie = "Cookie: LumoraSession=" + cookieOf(c.get("/login.asp")) + "\r\n";
  struct Case {
    const char* name;
    std::string range;
    int status;
    const char* body;
    const char* contentRange;
  } cases[] = {
      {"FirstBytes", "Range: bytes=0-3\r\n", 206, "0123", "bytes 0-3/10"},
      {"FromTheMiddle", "Range: bytes=6-\r\n", 206, "6789", "bytes 6-9/10"},
      {"LastBytes", "Range: bytes=-3\r\n", 206, "789", "bytes 7-9/10"},
      {"EndPastTheFile", "Range: bytes=8-99\r\n", 206, "89", "bytes 8-9/10"},
      {"SuffixLongerThanTheFile", "Range: bytes=-50\r\n", 206, "0123456789", "bytes 0-9/10"},
      {"StartPastTheEnd", "Range: bytes=10-\r\n", 416, "416 Range Not Satisfiable", "bytes */10"},
      {"SeveralRangesGetTheWhole", "Range: bytes=0-1,4-5\r\n", 200, "0123456789", ""},
      {"NotBytes", "Range: lines=0-1\r\n", 200, "0123456789", ""},
      {"StaleIfRange", "Range: bytes=0-3\r\nIf-Range: \"other\"\r\n", 200, "0123456789", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Reply r = c.get("/file/lina/37/Clip.mp3", cookie + k.range);
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(r.body, k.body);
    EXPECT_EQ(r.header("Content-Range"), k.contentRange);
  }
  const Reply whole = c.get("/file/lina/37/Clip.mp3", cookie);
  EXPECT_EQ(whole.header("Accept-Ranges"), "bytes");
  const Reply current = c.get("/file/lina/37/Clip.mp3", cookie + "Range: bytes=2-4\r\nIf-Range: " +
                                                          whole.header("ETag") + "\r\n");
  EXPECT_EQ(current.status, 206);
  EXPECT_EQ(current.body, "234");
  // A range of a file the guard refuses stays not there.
  EXPECT_EQ(c.get("/file/closed.doc", cookie + "Range: bytes=0-1\r\n").status, 404);
  // The connection goes on after a part.
  EXPECT_EQ(c.get("/echo.asp").status, 200);
}

TEST_P(Host, PagesLoadedAsSubresourcesAreRefused) {
  Client c = client();
  struct Case {
    const char* path;
    const char* dest;
    int status;
  } cases[] = {
      {"/delete.asp", "image", 403},   {"/delete.asp", "script", 403},
      {"/delete.asp", "style", 403},   {"/delete.asp", "embed", 403},
      {"/delete.asp", "object", 403},  {"/delete.asp", "font", 403},
      {"/delete.asp", "video", 403},   {"/delete.asp", "document", 200},
      {"/delete.asp", "iframe", 200},  {"/delete.asp", "frame", 200},
      {"/delete.asp", "empty", 200},   {"/showphoto.asp", "image", 200},
      {"/images/logo.gif", "image", 200},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.path) + " as " + k.dest);
    EXPECT_EQ(c.get(k.path, std::string("Sec-Fetch-Dest: ") + k.dest + "\r\n").status, k.status);
  }
}

// A script page answers <script src> of the site's own pages, and no other
// site's; every other page stays refused as a script.
TEST_P(Host, ScriptPagesLoadFromTheSiteOnly) {
  Client c = client();
  struct Case {
    const char* path;
    const char* site;
    int status;
  } cases[] = {
      {"/lib.asp", "same-origin", 200}, {"/LIB.asp", "same-origin", 200},
      {"/lib.asp", "same-site", 403},   {"/lib.asp", "cross-site", 403},
      {"/lib.asp", "none", 403},        {"/delete.asp", "same-origin", 403},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.path) + " from " + k.site);
    EXPECT_EQ(c.get(k.path, std::string("Sec-Fetch-Dest: script\r\nSec-Fetch-Site: ") + k.site + "\r\n").status,
              k.status);
  }
  // As an image it is refused like any page.
  EXPECT_EQ(c.get("/lib.asp", "Sec-Fetch-Dest: image\r\nSec-Fetch-Site: same-origin\r\n").status, 403);
}

// A page past its checks sends a long answer in pieces as it writes; the
// head that went with the first piece is what the page had set by then.
TEST_P(Host, ALongAnswerStreamsWholeInPieces) {
  Client c = client();
  const Reply r = c.get("/stream.asp");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.header("Transfer-Encoding"), "chunked");
  EXPECT_EQ(r.header("Content-Length"), "");
  EXPECT_EQ(r.body, streamedText());
  EXPECT_EQ(r.header("X-Before"), "1");
  EXPECT_EQ(r.header("X-After"), "");
  // The session the page wrote into before the first piece is held.
  const std::string id = cookieOf(r);
  ASSERT_EQ(id.size(), 32u);
  EXPECT_EQ(c.get("/echo.asp", "Cookie: LumoraSession=" + id + "\r\n").body, "name= n=1 user=");

  // HTTP/1.0 knows no chunks: the answer ends with the connection.
  Client old = client();
  old.send("GET /stream.asp HTTP/1.0\r\n\r\n");
  const Reply r10 = old.read();
  EXPECT_EQ(r10.status, 200);
  EXPECT_EQ(r10.body, streamedText());
  EXPECT_TRUE(old.closed());

  // HEAD is answered whole, with the length.
  c.send("HEAD /stream.asp HTTP/1.1\r\nHost: x\r\n\r\n");
  const Reply head = c.read(/*head=*/true);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("Content-Length"), std::to_string(streamedText().size()));
  EXPECT_EQ(c.get("/echo.asp").status, 200);
}

// Once the head is out a failure or a redirect can only cut the answer
// short: the client sees an answer that does not end, never a whole one.
TEST_P(Host, AFailureAfterTheFirstPieceCutsTheAnswerShort) {
  for (const char* page : {"/streamfail.asp", "/streamredirect.asp"}) {
    SCOPED_TRACE(page);
    Client c = client();
    EXPECT_EQ(c.get(page).status, 0);
    EXPECT_TRUE(c.closed());
  }
  EXPECT_EQ(client().get("/echo.asp").status, 200);
}

// One address holds at most its bound of connections; others are served
// all the while, and the address is served again once it lets one go.
TEST_P(Host, AClientAtItsConnectionBoundIsRefusedWhileOthersAreServed) {
  restart([](HostOptions& o) { o.connectionsPerAddress = 3; });
  std::vector<std::unique_ptr<Client>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<Client>(host_->port()));
    ASSERT_EQ(held.back()->get("/plain.asp").status, 200);
  }
  Client over = client();
  EXPECT_EQ(over.tryGet("/plain.asp").status, 0);
  Client other = client("127.0.0.2");
  EXPECT_EQ(other.get("/plain.asp").status, 200);
  held.pop_back();
  bool again = false;
  for (int i = 0; i < 100 && !again; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    again = client().tryGet("/plain.asp").status == 200;
  }
  EXPECT_TRUE(again);
  // A balancer speaks for many clients: its connections are not bounded.
  restart([](HostOptions& o) {
    o.connectionsPerAddress = 1;
    o.trustedProxies = {"127.0.0.1"};
  });
  std::vector<std::unique_ptr<Client>> fromBalancer;
  for (int i = 0; i < 4; ++i) {
    fromBalancer.push_back(std::make_unique<Client>(host_->port()));
    EXPECT_EQ(fromBalancer.back()->get("/plain.asp").status, 200);
  }
}

// The head's deadline runs from its first byte: a kept connection may be
// quiet before its next request, but a head that trickles in is dropped
// however steadily it trickles.
TEST_P(Host, ARequestHeadMustBeWholeSoonAfterItsFirstByte) {
  restart([](HostOptions& o) { o.headDeadline = std::chrono::seconds(1); });
  Client quiet = client();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(quiet.get("/plain.asp").status, 200);

  Client slow = client();
  ASSERT_TRUE(slow.trySend("GET /plain.asp HTTP/1.1\r\nHost: x\r\n"));
  bool dropped = false;
  for (int i = 0; i < 50 && !dropped; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    dropped = !slow.trySend("X-Line-" + std::to_string(i) + ": x\r\n");
  }
  EXPECT_TRUE(dropped);
  EXPECT_EQ(quiet.get("/plain.asp").status, 200);
}

// Two connections the shed must leave alone: one whose page runs (held at
// the gate) and one being written to (it takes nothing of an answer larger
// than every buffer on the way).
struct BusyPair {
  BusyPair(unsigned short port, FakePages& pages) : running(port), written(port, nullptr, 4096) {
    running.send("GET /hold.asp HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(pages.waitEntered(1));
    written.send("GET /big.asp HTTP/1.1\r\nHost: x\r\n\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  // Both get their whole answers.
  void finish(FakePages& pages) {
    pages.openGate();
    EXPECT_EQ(running.read().body, "held");
    EXPECT_EQ(written.read().body.size(), 8u << 20);
  }
  Client running, written;
};

// At the bound the connection quiet longest among those waiting on their
// client goes to make room; one whose page runs and one being written to
// stay, though they have been quiet longer.
TEST_P(Host, AtTheConnectionBoundTheQuietestWaitingConnectionGoes) {
  restart([](HostOptions& o) { o.maxConnections = 4; });
  BusyPair busy(host_->port(), pages_);
  Client idle = client();
  ASSERT_EQ(idle.get("/plain.asp").status, 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Client lessIdle = client();
  ASSERT_EQ(lessIdle.get("/plain.asp").status, 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  Client fresh = client();
  EXPECT_EQ(fresh.get("/plain.asp").status, 200);
  EXPECT_TRUE(idle.closed());
  EXPECT_EQ(lessIdle.get("/plain.asp").status, 200);
  busy.finish(pages_);
}

// With every connection busy there is nothing to shed: the new one is
// refused, and the busy ones finish.
TEST_P(Host, AtTheBoundWithNoneWaitingANewConnectionIsRefused) {
  restart([](HostOptions& o) { o.maxConnections = 2; });
  BusyPair busy(host_->port(), pages_);
  EXPECT_EQ(client().tryGet("/plain.asp").status, 0);
  busy.finish(pages_);
}

// A body must bring its least bytes in every window once it has run that
// long: a trickle, or a good start that stalls, gets 408 and the close; a
// slow body that keeps to the rate is served.
TEST_P(Host, ABodyBelowItsLeastRateGets408) {
  restart([](HostOptions& o) {
    o.bodyWindow = std::chrono::milliseconds(1000);
    o.bodyMinBytes = 100;
  });
  struct Case {
    const char* name;
    std::size_t length;
    std::size_t first;  // sent with the head
    std::size_t piece;  // then this many every 200 ms
    int status;
  } cases[] = {
      {"ATrickle", 1000, 0, 5, 408},
      {"AGoodStartThatStalls", 1000, 500, 0, 408},
      {"SlowButEnough", 600, 0, 40, 200},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Client c = client();
    c.send("POST /length.asp HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(k.length) + "\r\n\r\n" +
           std::string(k.first, 'a'));
    std::size_t sent = k.first;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!c.readable(200) && std::chrono::steady_clock::now() < giveUp) {
      const std::size_t n = std::min(k.piece, k.length - sent);
      if (n > 0 && !c.trySend(std::string(n, 'a'))) break;
      sent += n;
    }
    const Reply r = c.read();
    EXPECT_EQ(r.status, k.status);
    if (k.status == 408) {
      EXPECT_EQ(r.header("Connection"), "close");
      EXPECT_LT(sent, k.length);
      EXPECT_TRUE(c.closed());
    } else {
      EXPECT_EQ(r.body, std::to_string(k.length));
    }
  }
}

// What a trusted balancer says of its client: X-Real-IP, else the last
// entry of X-Forwarded-For, an IPv4 address mapped into IPv6 read as the
// IPv4 one; what is no address counts as "unknown" and is logged once; a
// client that is no balancer names no address but its own.
TEST_P(Host, TheClientAddressIsReadFromATrustedBalancerAlone) {
  restart([](HostOptions& o) { o.trustedProxies = {"127.0.0.1"}; });
  struct Case {
    const char* name;
    const char* from;
    std::string headers;
    const char* address;
  } cases[] = {
      {"PlainIPv4", nullptr, "X-Real-IP: 10.1.2.3\r\n", "10.1.2.3"},
      {"MappedIPv6", nullptr, "X-Real-IP: ::ffff:10.1.2.3\r\n", "10.1.2.3"},
      {"IPv6", nullptr, "X-Real-IP: 2001:db8::7\r\n", "2001:db8::7"},
      {"ForwardedForOne", nullptr, "X-Forwarded-For: 10.4.4.4\r\n", "10.4.4.4"},
      {"ForwardedForList", nullptr, "X-Forwarded-For: 1.1.1.1, 10.5.5.5\r\n", "10.5.5.5"},
      {"ForwardedForLines", nullptr, "X-Forwarded-For: 1.1.1.1\r\nX-Forwarded-For: 2.2.2.2,10.6.6.6\r\n",
       "10.6.6.6"},
      {"ForwardedForMapped", nullptr, "X-Forwarded-For: 1.1.1.1, ::ffff:10.7.7.7\r\n", "10.7.7.7"},
      {"RealIpBeforeForwardedFor", nullptr, "X-Real-IP: 10.8.8.8\r\nX-Forwarded-For: 1.1.1.1\r\n", "10.8.8.8"},
      {"NeitherIsTheBalancer", nullptr, "", "127.0.0.1"},
      {"WithAPort", nullptr, "X-Real-IP: 10.1.2.3:8080\r\n", "unknown"},
      {"Bracketed", nullptr, "X-Real-IP: [2001:db8::7]\r\n", "unknown"},
      {"AName", nullptr, "X-Real-IP: client.example\r\n", "unknown"},
      {"Empty", nullptr, "X-Real-IP: \r\n", "unknown"},
      {"TwoRealIps", nullptr, "X-Real-IP: 10.1.1.1\r\nX-Real-IP: 10.2.2.2\r\n", "unknown"},
      {"ForwardedForEndsEmpty", nullptr, "X-Forwarded-For: 10.1.1.1,\r\n", "unknown"},
      {"ForwardedForEndsInJunk", nullptr, "X-Forwarded-For: 10.1.1.1, junk\r\n", "unknown"},
      {"UntrustedRealIp", "127.0.0.2", "X-Real-IP: 10.1.2.3\r\n", "127.0.0.2"},
      {"UntrustedForwardedFor", "127.0.0.2", "X-Forwarded-For: 10.1.2.3\r\n", "127.0.0.2"},
      {"UntrustedMalformed", "127.0.0.2", "X-Real-IP: junk\r\n", "127.0.0.2"},
  };
  ::testing::internal::CaptureStderr();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Client c = client(k.from);
    EXPECT_EQ(c.get("/addr.asp", k.headers).body, std::string(k.address) + "|");
  }
  const std::string logged = ::testing::internal::GetCapturedStderr();
  std::size_t notes = 0;
  for (auto at = logged.find("no address"); at != std::string::npos; at = logged.find("no address", at + 1)) ++notes;
  EXPECT_EQ(notes, 1u) << logged;
}

// With a secret the balancer's address alone is not believed: a request
// without the secret is its sender's, whatever it claims, and pages never
// see the secret.
TEST_P(Host, WithASecretOnlyTheBalancerNamesTheClient) {
  restart([](HostOptions& o) {
    o.trustedProxies = {"127.0.0.1"};
    o.proxySecret = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
  });
  struct Case {
    const char* name;
    std::string secret;
    const char* address;
    bool secure;
  } cases[] = {
      {"TheSecret", "X-Lumora-Proxy-Secret: 0f1e2d3c4b5a69788796a5b4c3d2e1f0\r\n", "10.1.2.3", true},
      {"None", "", "127.0.0.1", false},
      {"AnotherOfTheSameLength", "X-Lumora-Proxy-Secret: 0f1e2d3c4b5a69788796a5b4c3d2e1f1\r\n", "127.0.0.1", false},
      {"APrefix", "X-Lumora-Proxy-Secret: 0f1e2d3c\r\n", "127.0.0.1", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Client c = client();
    const std::string claims = k.secret + "X-Real-IP: 10.1.2.3\r\nX-Forwarded-Proto: https\r\n";
    EXPECT_EQ(c.get("/addr.asp", claims).body, std::string(k.address) + "|");
    bool secure = false;
    for (const auto& v : c.get("/login.asp", claims).all("Set-Cookie"))
      if (v.rfind("LumoraSession=", 0) == 0) secure = v.find("; Secure") != std::string::npos;
    EXPECT_EQ(secure, k.secure);
  }
}

// The session cookie is Secure when a trusted balancer says the request
// came over TLS, and only then.
TEST_P(Host, TheSessionCookieIsSecureOverTlsThroughATrustedBalancer) {
  const auto secureCookie = [&](const std::string& extra) {
    Client c = client();
    for (const auto& v : c.get("/login.asp", extra).all("Set-Cookie"))
      if (v.rfind("LumoraSession=", 0) == 0) return v.find("; Secure") != std::string::npos;
    ADD_FAILURE() << "no session cookie";
    return false;
  };
  EXPECT_FALSE(secureCookie("X-Forwarded-Proto: https\r\n"));  // no balancer is trusted
  restart([](HostOptions& o) { o.trustedProxies = {"127.0.0.1"}; });
  EXPECT_TRUE(secureCookie("X-Forwarded-Proto: https\r\n"));
  EXPECT_TRUE(secureCookie("X-Forwarded-Proto: HTTPS\r\n"));
  EXPECT_FALSE(secureCookie("X-Forwarded-Proto: http\r\n"));
  EXPECT_FALSE(secureCookie(""));
}

// A page's guarded cookie is marked as the session cookie is.
TEST_P(Host, AGuardedCookieIsHttpOnlyStrictAndSecureOverTls) {
  const auto cookie = [&](const std::string& extra) {
    Client c = client();
    for (const auto& v : c.get("/guarded.asp", extra).all("Set-Cookie"))
      if (v.rfind("LumoraBrowser=", 0) == 0) return v;
    return std::string();
  };
  const std::string plain = cookie("");
  EXPECT_NE(plain.find("; path=/; HttpOnly; SameSite=Strict"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("Secure"), std::string::npos);
  restart([](HostOptions& o) { o.trustedProxies = {"127.0.0.1"}; });
  EXPECT_NE(cookie("X-Forwarded-Proto: https\r\n").find("; HttpOnly; SameSite=Strict; Secure"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Placements, Host,
                         ::testing::Values(Placement{"PageThreads", 2, false},
                                           Placement{"OneSocketThread", 1, true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::http
