// Shared by the chat tests: rooms as rows, and several browsers (sessions
// of their own) calling the chat pages side by side.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/frame/shared_values.h"
#include "testkit/page_test.h"

namespace lumora::testkit {

// How often `part` stands in `text`.
long long occurrences(const std::string& text, const std::string& part);

class ChatTest : public PageTest {
 protected:
  // A room; nullopt stores a null password, "" a public room, any other
  // text its hash.
  long long addRoom(const std::string& name, const std::optional<std::string>& password = "",
                    const std::string& subject = "");
  // A signed-in staff browser of its own (the account's display name is
  // `trueName`).
  std::shared_ptr<Session> browser(const std::string& user, const std::string& trueName = "");
  // Runs a request in the browser's session; chat pages are called from
  // the chat window, so a referrer goes with it unless told otherwise.
  Reply call(Session& s, const std::string& path, const Fields& query = {}, bool referer = true,
             const std::string& method = "GET", const Fields& form = {});
  // Enters the room through the entry page (a public room).
  Reply enter(Session& s, long long room);
  // The service answer to one poll or message.
  Reply poll(Session& s, const Fields& query = {}) { return call(s, "/ChatMeeting/chatout.asp", query); }
  // The shared values as the pages see them on this test's database.
  runtime::SharedValues& shared();

 private:
  std::unique_ptr<runtime::SharedValues> onDb_;
};

}  // namespace lumora::testkit
