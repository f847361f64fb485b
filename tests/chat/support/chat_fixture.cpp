/*
 * Builds the rooms, accounts and sessions of the chat tests and runs page requests against them
 * inside the test process. A test stores a room as a row, gets a session for an account and hands
 * that session to each call. What a browser keeps between calls lies in its session, as each
 * request gets a dispatcher and a response of its own.
 */
#include "tests/chat/support/chat_fixture.h"

#include "runtime/access/password.h"
#include "runtime/frame/page_runner.h"

namespace lumora::testkit {

// The search resumes one character on, so overlapping finds count: "aa" stands twice in "aaa".
long long occurrences(const std::string& text, const std::string& part) {
  long long n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

long long ChatTest::addRoom(const std::string& name, const std::optional<std::string>& password,
                            const std::string& subject) {
  const Value stored = !password ? Value::null() : password->empty() ? Value("") : Value(runtime::hashExactPassword(*password));
  exec("INSERT INTO OA_ChatRoom (Name, Subject, UserName, persons, PassWord) VALUES (?, ?, 'sa', 0, ?)",
       {name, subject.empty() ? name + "主题" : subject, stored});
  return db().lastInsertId("OA_ChatRoom").toInt64();
}

std::shared_ptr<Session> ChatTest::browser(const std::string& user, const std::string& trueName) {
  // The account is added only if it does not exist yet. A later call with another trueName changes
  // the name in the new session but not in the stored row.
  if (query("SELECT UserName FROM ZQ_UserInfor WHERE UserName = ?", {user}).eof())
    addUser(user, "pw-" + user, "1", "", 1, trueName.empty() ? user : trueName);
  auto s = std::make_shared<Session>("CHAT-" + user);
  s->set("UserName", user);
  s->set("TureName", trueName.empty() ? user : trueName);
  s->set("DepartMentID", 1);
  s->set("OADuty", "");
  s->set("islongin", "true");
  return s;
}

Reply ChatTest::call(Session& s, const std::string& path, const Fields& query, bool referer,
                     const std::string& method, const Fields& form) {
  Request::Init init;
  init.method = method;
  init.path = path;
  init.rawQuery = encodeFields(query);
  if (referer) init.headers.emplace_back("Referer", "http://127.0.0.1/ChatMeeting/chat.asp");
  // The form is sent only with POST; with any other method it is ignored.
  if (method == "POST") {
    init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    init.body = encodeFields(form);
  }
  Request request(std::move(init));
  Response response;
  runtime::Dispatcher dispatcher(env_, *env_.pages);
  dispatcher.run(request, response, s);
  Reply r;
  r.status = response.status();
  r.body = response.body();
  r.headers = response.headers();
  r.location = response.redirectTarget();
  r.cookies = response.cookies();
  r.contentType = response.contentType();
  return r;
}

runtime::SharedValues& ChatTest::shared() {
  // With sqlite this is the in-process store. Other engines get one over this test's connection,
  // made at the first call and kept for the later ones.
  if (db().engine() == "sqlite") return env_.sharedValues;
  if (!onDb_) onDb_ = std::make_unique<runtime::DatabaseSharedValues>(db());
  return *onDb_;
}

Reply ChatTest::enter(Session& s, long long room) {
  return call(s, "/ChatMeeting/ISPassword.asp", {{"OAID", std::to_string(room)}});
}

}  // namespace lumora::testkit
