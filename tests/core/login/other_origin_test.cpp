// Requests from another origin over the real host and the real pages: a
// post is taken only from the site's own origin (the sign-in and reset
// pages answer the others with their own boxes, every other page is
// refused before it runs), nothing is written for a refused one and the
// browser's session stays as it was; a GET from elsewhere runs as if no
// one were signed in and sets no cookie, the /file/ guard included; posts
// sent at once, through a balancer from many addresses, are all refused.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/host.h"
#include "runtime/access/other_site.h"
#include "runtime/files/file_access.h"
#include "runtime/frame/page_runner.h"
#include "runtime/frame/startup.h"
#include "testkit/cases.h"
#include "testkit/loopback.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::FilePart;

const std::string kHost = "oa.lumora.test:8080";
const std::string kOwn = "http://oa.lumora.test:8080";
const std::string kRefusedText = "对不起,请在本系统的页面中提交!";
const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + "rest";

// One request over loopback, as the browser would send it; the connection
// closes after the answer.
testkit::LoopbackReply exchange(unsigned short port, const Request::Init& init) {
  std::string req = init.method + " " + init.path + (init.rawQuery.empty() ? "" : "?" + init.rawQuery) +
                    " HTTP/1.1\r\nConnection: close\r\n";
  for (const auto& [k, v] : init.headers) req += k + ": " + v + "\r\n";
  if (init.method != "GET") req += "Content-Length: " + std::to_string(init.body.size()) + "\r\n";
  return testkit::exchange(port, req + "\r\n" + init.body);
}

// What a browser's request says of where it comes from.
enum class Site { SameOrigin, None, SameSite, CrossSite, Absent };
enum class Origin { Own, OtherPort, OtherHost, Null, Absent };

const char* nameOf(Site s) {
  switch (s) {
    case Site::SameOrigin: return "same-origin";
    case Site::None: return "none";
    case Site::SameSite: return "same-site";
    case Site::CrossSite: return "cross-site";
    case Site::Absent: return "";
  }
  return "";
}

std::string originText(Origin o) {
  switch (o) {
    case Origin::Own: return kOwn;
    case Origin::OtherPort: return "http://oa.lumora.test:9090";
    case Origin::OtherHost: return "http://mail.lumora.test:8080";
    case Origin::Null: return "null";
    case Origin::Absent: return "";
  }
  return "";
}

// The site's own origin, as the convention has it.
bool isOwn(Site s, Origin o) {
  if (s == Site::SameOrigin || s == Site::None) return true;
  if (s != Site::Absent) return false;
  return o == Origin::Own || o == Origin::Absent;
}

enum class Kind { SignIn, Reset, Save, Upload };

class OtherOrigins : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    addUser("zhang", "Secret_1");
    addUser("wang", "Secret_2");
    http::HostOptions options;
    options.port = 0;
    options.workerThreads = 2;
    options.ioThreads = 1;
    options.siteURL = kOwn + "/";
    options.uploadRoot = uploadDir_;
    options.trustedProxies = {"127.0.0.1"};
    options.mayFetchUpload = [this](const Session* s, std::string_view name) {
      return runtime::mayFetchUpload(env_, s, name);
    };
    env_.settings.siteURL = kOwn + "/";
    host_.emplace(options, pages_, store_);
    host_->start();
  }
  void TearDown() override {
    host_.reset();
    PageTest::TearDown();
  }

  // zhang's browser: a session of the host's store signed in as zhang.
  std::string browser() {
    newSession();
    signIn("zhang");
    auto held = store_.visitor();
    for (const std::string& key : session().keys()) held->set(key, session().get(key));
    store_.renew(held);
    return held->sessionId();
  }
  bool stillSignedIn(const std::string& sid) {
    const auto s = store_.find(sid);
    return s && s->get("islongin").toText() == "true" && s->get("UserName").toText() == "zhang";
  }

  // What a request may change: the accounts, the reset requests, presence,
  // the shared values kept in the database, the upload folder.
  std::string written() {
    std::string s;
    for (const auto& row : query("SELECT UserName, UserPassWord, Telphone, TureName, AccountState FROM ZQ_UserInfor"
                                 " ORDER BY UserName"))
      for (const char* c : {"UserName", "UserPassWord", "Telphone", "TureName", "AccountState"})
        s += row[c].toText() + "|";
    s += "\nrequests " + scalar("SELECT COUNT(*) FROM ZQ_LosePassword").toText();
    s += "\nonline " + scalar("SELECT COUNT(*) FROM ZQ_PersonOnLine").toText();
    for (const auto& row : query("SELECT ValueName, ValueText FROM OA_SharedValue ORDER BY ValueName"))
      s += "\n" + row["ValueName"].toText() + "=" + row["ValueText"].toText();
    if (fs::exists(uploadDir_))
      for (const auto& e : fs::directory_iterator(uploadDir_)) s += "\nfile " + e.path().filename().string();
    return s;
  }

  Request::Init request(Kind kind, int serial) {
    switch (kind) {
      case Kind::SignIn: return form("/loginverify.asp", {{"UserName", "wang"}, {"password", "Secret_2"}});
      case Kind::Reset: return form("/LosePassAction.asp", {{"username", "wang"}, {"Remark", "电话"}});
      case Kind::Save:
        // No password, so that a save taken leaves the next browser signed in.
        return form("/MyInforDo.asp", {{"TureName", "张三"}, {"UserPassWord", ""}, {"UserPassWordOK", ""},
                                       {"Telphone", "010-" + std::to_string(serial)}, {"birthday", ""}, {"Email", ""}});
      case Kind::Upload: {
        Request::Init init = testkit::multipartRequest("/upfile.asp", {}, {FilePart{"file1", "a.gif", "image/gif", kGif}});
        return init;
      }
    }
    return {};
  }
  static Request::Init form(const std::string& path, const Fields& fields) {
    Request::Init init;
    init.method = "POST";
    init.path = path;
    init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    init.body = testkit::encodeFields(fields);
    return init;
  }
  testkit::LoopbackReply send(Request::Init init, Site site, Origin origin, const std::string& sid) {
    init.headers.emplace_back("Host", kHost);
    if (site != Site::Absent) init.headers.emplace_back("Sec-Fetch-Site", nameOf(site));
    if (origin != Origin::Absent) init.headers.emplace_back("Origin", originText(origin));
    if (!sid.empty()) init.headers.emplace_back("Cookie", "LumoraSession=" + sid);
    return exchange(host_->port(), init);
  }

  runtime::Dispatcher pages_{env_, testkit::allPages()};
  http::SessionStore store_;
  std::optional<http::HttpHost> host_;
};

std::string box(const std::string& msg, const std::string& url) {
  return "MessageBoxURL.asp?msg=" + urlEncode(msg) + "&url=" + url;
}

// Whether the page did what the request asked.
bool tookIt(Kind kind, const testkit::LoopbackReply& r) {
  switch (kind) {
    case Kind::SignIn: return r.status == 302 && r.header("Location") == "main.asp";
    case Kind::Reset: return r.status == 302 && r.header("Location").rfind("MessageBoxClose.asp?", 0) == 0;
    case Kind::Save: return r.status == 302 && r.header("Location").find(urlEncode("更新用户信息成功")) != std::string::npos;
    case Kind::Upload: return r.status == 200 && r.body.find("window.close();") != std::string::npos;
  }
  return false;
}

// The answer to another origin's post: the sign-in and reset pages' own
// boxes, the host's refusal for every other page.
void expectRefused(Kind kind, const testkit::LoopbackReply& r) {
  switch (kind) {
    case Kind::SignIn:
      EXPECT_EQ(r.header("Location"), box(std::string(runtime::kOtherSiteSignIn), "login.asp"));
      break;
    case Kind::Reset:
      EXPECT_EQ(r.header("Location"), box(std::string(runtime::kOtherSiteReset), "losepassword.asp"));
      break;
    case Kind::Save:
    case Kind::Upload:
      EXPECT_EQ(r.status, 403);
      EXPECT_EQ(r.body, kRefusedText);
      break;
  }
}

class PostCases : public OtherOrigins, public ::testing::WithParamInterface<Kind> {};

TEST_P(PostCases, TakenFromTheOwnOriginOnlyAndNothingChangesOtherwise) {
  const Kind kind = GetParam();
  int serial = 0;
  for (const Site site : {Site::SameOrigin, Site::None, Site::SameSite, Site::CrossSite, Site::Absent}) {
    for (const Origin origin : {Origin::Own, Origin::OtherPort, Origin::OtherHost, Origin::Null, Origin::Absent}) {
      SCOPED_TRACE(std::string("Sec-Fetch-Site ") + nameOf(site) + ", Origin " + originText(origin));
      const std::string sid = browser();
      const std::string before = written();
      const testkit::LoopbackReply r = send(request(kind, ++serial), site, origin, sid);
      if (isOwn(site, origin)) {
        EXPECT_TRUE(tookIt(kind, r)) << r.head << r.body.substr(0, 300);
        continue;
      }
      EXPECT_FALSE(tookIt(kind, r));
      expectRefused(kind, r);
      EXPECT_EQ(written(), before) << "nothing is written";
      EXPECT_EQ(r.header("Set-Cookie"), "") << "no cookie is set or replaced";
      EXPECT_TRUE(stillSignedIn(sid)) << "the browser's session is as it was";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, PostCases, ::testing::Values(Kind::SignIn, Kind::Reset, Kind::Save, Kind::Upload),
                         [](const auto& info) {
                           switch (info.param) {
                             case Kind::SignIn: return "SignIn";
                             case Kind::Reset: return "Reset";
                             case Kind::Save: return "Save";
                             case Kind::Upload: return "Upload";
                           }
                           return "";
                         });

// A GET from elsewhere with the browser's valid cookie: the page sees no
// one signed in, the answer sets no cookie, and the browser stays signed in.
TEST_F(OtherOrigins, AGetFromElsewhereRunsSignedOutAndSetsNoCookie) {
  struct Case {
    const char* name;
    std::string path, rawQuery;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string shown;
  };
  const std::vector<std::pair<std::string, std::string>> link = {
      {"Sec-Fetch-Mode", "navigate"}, {"Sec-Fetch-Dest", "document"}};
  const Case cases[] = {
      // A link followed: sent on to the desk from the site.
      {"LinkToASavePage", "/MyInfor.asp", "", {{"Sec-Fetch-Site", "cross-site"}, link[0], link[1]},
       "location.replace(\"main.asp\");"},
      {"LinkFromAnotherPort", "/MyInfor.asp", "", {{"Sec-Fetch-Site", "same-site"}, link[0], link[1]},
       "location.replace(\"main.asp\");"},
      // A list that changes nothing on a GET: the address itself, again.
      {"LinkToAList", "/book/Book_List.asp", "page=2&x=%22%3C", {{"Sec-Fetch-Site", "cross-site"}, link[0], link[1]},
       "location.replace(\"Book_List.asp?page=2\\x26x=%22%3C\");"},
      // Loaded by a script of the other page: signed out, the entry script.
      {"Fetched", "/MyInfor.asp", "", {{"Sec-Fetch-Site", "same-site"}, {"Sec-Fetch-Mode", "no-cors"}},
       std::string(runtime::kEntryPageScript)},
      // The form that would sign the browser's session out.
      {"SignInForm", "/login.asp", "UrlFrom=default", {{"Sec-Fetch-Site", "cross-site"}, link[0], link[1]},
       "action=\"loginverify.asp\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sid = browser();
    const std::string before = written();
    Request::Init init;
    init.path = c.path;
    init.rawQuery = c.rawQuery;
    init.headers = c.headers;
    const testkit::LoopbackReply r = send(init, Site::Absent, Origin::Absent, sid);
    EXPECT_EQ(r.status, 200);
    EXPECT_THAT(r.body, HasSubstr(c.shown));
    EXPECT_EQ(r.header("Set-Cookie"), "");
    EXPECT_TRUE(stillSignedIn(sid));
    EXPECT_EQ(written(), before);
  }
  // The same list from the site: the cookie counts again.
  const std::string sid = browser();
  Request::Init init;
  init.path = "/book/Book_List.asp";
  const testkit::LoopbackReply own = send(init, Site::SameOrigin, Origin::Absent, sid);
  EXPECT_THAT(own.body, HasSubstr("资料列表"));
  EXPECT_THAT(own.body, Not(HasSubstr("location.replace(")));
}

// The upload folder's guard sees no session in a request from elsewhere.
TEST_F(OtherOrigins, AFileFromElsewhereIsFetchedAsNoOnes) {
  fs::create_directories(uploadDir_);
  std::ofstream(uploadDir_ / "20260105080309zhang.gif", std::ios::binary) << kGif;
  recordUpload("20260105080309zhang.gif", "zhang");
  const std::string sid = browser();
  Request::Init init;
  init.path = "/file/20260105080309zhang.gif";
  EXPECT_EQ(send(init, Site::SameOrigin, Origin::Absent, sid).body, kGif);
  EXPECT_EQ(send(init, Site::Absent, Origin::Absent, sid).body, kGif) << "the notifier, a script";
  for (const Site site : {Site::SameSite, Site::CrossSite}) {
    SCOPED_TRACE(nameOf(site));
    EXPECT_EQ(send(init, site, Origin::Absent, sid).status, 404);
  }
}

// Posts from a page of another port, sent at once through the balancer as
// from many addresses: every one is refused, nothing is written.
TEST_F(OtherOrigins, PostsSentAtOnceFromManyAddressesAreAllRefused) {
  const std::string sid = browser();
  const std::string before = written();
  std::vector<std::future<testkit::LoopbackReply>> sent;
  for (int i = 0; i < 40; ++i) {
    Request::Init init = request(i % 2 ? Kind::Save : Kind::Upload, i);
    init.headers.emplace_back("X-Real-IP", "10.8." + std::to_string(i / 8) + "." + std::to_string(i % 8 + 1));
    sent.push_back(std::async(std::launch::async, [this, init, &sid] {
      return send(init, Site::SameSite, Origin::OtherPort, sid);
    }));
  }
  for (auto& f : sent) EXPECT_EQ(f.get().status, 403);
  EXPECT_EQ(written(), before);
  EXPECT_TRUE(stillSignedIn(sid));
}

}  // namespace
}  // namespace lumora
