// Browsers with sessions of their own, signed in through the real sign-in
// pages, on one or two hosts of one installation: for the tests of which
// changes end which sessions.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "runtime/frame/page_runner.h"
#include "runtime/frame/startup.h"
#include "testkit/page_test.h"
#include "testkit/second_host.h"

namespace lumora::testkit {

// One browser: its own session on one host.
struct Browser {
  explicit Browser(runtime::Environment& h) : host(h), session("BROWSER-" + std::to_string(++made)) {}
  runtime::Environment& host;
  Session session;
  static inline int made = 0;
};

class SessionsTest : public PageTest {
 protected:
  using PageTest::get;
  using PageTest::post;
  using PageTest::postMultipart;

  // The body or the redirect of one request of the browser.
  std::string send(Browser& b, Request::Init init) {
    Request request(std::move(init));
    Response response;
    runtime::Dispatcher(b.host, *b.host.pages).run(request, response, b.session);
    if (b.session.wantsNewId()) b.session.setId(b.session.sessionId() + "-RENEWED");
    return response.redirectTarget().value_or(response.body());
  }
  std::string get(Browser& b, const std::string& path, const Fields& query = {}) {
    Request::Init init;
    init.method = "GET";
    init.path = path;
    init.rawQuery = encodeFields(query);
    return send(b, std::move(init));
  }
  std::string post(Browser& b, const std::string& path, const Fields& form) {
    Request::Init init;
    init.method = "POST";
    init.path = path;
    init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    init.body = encodeFields(form);
    return send(b, std::move(init));
  }
  std::string postMultipart(Browser& b, const std::string& path, const Fields& form) {
    return send(b, multipartRequest(path, form, {}));
  }

  // A browser signed in to the staff account through the login form.
  std::unique_ptr<Browser> signedIn(const std::string& account, const std::string& password,
                                    runtime::Environment* host = nullptr) {
    auto b = std::make_unique<Browser>(host ? *host : env_);
    EXPECT_EQ(post(*b, "/loginverify.asp", {{"username", account}, {"password", password}}), "main.asp");
    return b;
  }
  // A browser signed in to the customer account through the portal's form.
  std::unique_ptr<Browser> customerSignedIn(const std::string& account, const std::string& password,
                                            runtime::Environment* host = nullptr) {
    auto b = std::make_unique<Browser>(host ? *host : env_);
    post(*b, "/customerhome/systemfile/login.asp", {{"action", "login"}, {"username", account}, {"password", password}});
    EXPECT_EQ(b->session.get("CurrentCustomer").toText(), account);
    return b;
  }
  // Whether the browser's next page finds it signed in (the own
  // information form runs the staff start-up, as nearly every page does).
  bool stillIn(Browser& b) { return get(b, "/MyInfor.asp").find(runtime::kEntryPageScript) == std::string::npos; }
  // The same for a customer: a page of the portal that asks for one.
  bool customerStillIn(Browser& b) {
    get(b, "/HelpDesk/HomeQA_Manage.asp");
    return !b.session.get("CurrentCustomer").toText().empty();
  }

  // A second web host of the installation: its own memory, the same database.
  std::unique_ptr<runtime::Environment> secondHost() {
    auto h = std::make_unique<runtime::Environment>();
    joinAsSecondHost(*h, env_);
    return h;
  }
  // Moves the clock past the time a host answers from the generations it
  // has read: a change of another host is seen from then on.
  void passCacheTime() { clock_.advanceMillis(env_.settings.signInCacheSeconds * 1000LL + 1); }
};

}  // namespace lumora::testkit
