// What the tests of the mail lists share: the mail fixture with counters of
// what a list page wrote.
#pragma once

#include <string>

#include "tests/messaging/mail/mail_fixture.h"

namespace lumora::messaging::mail {

class MailListTest : public MailTest {
 protected:
  static long long count(const std::string& body, const std::string& what) {
    long long n = 0;
    for (std::size_t at = body.find(what); at != std::string::npos; at = body.find(what, at + what.size())) ++n;
    return n;
  }
  // The mail rows of a list: one tick box per mail.
  static long long mailRows(const std::string& body) { return count(body, "onclick=\"changechecked(this)\""); }
  static long long fillerRows(const std::string& body) {
    return count(body, "<td bgcolor=\"#E1E1E1\">&nbsp;&nbsp;</td>");
  }
  static std::string hidden(const std::string& name, const std::string& value) {
    return "<input type=\"hidden\" name=\"" + name + "\" value=\"" + value + "\">";
  }
  void setRowsPerPage(const std::string& user, int rows) {
    exec("DELETE FROM SA_SysPersonal WHERE UserName = ?", {user});
    exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES (?, ?)", {user, rows});
  }
  // Mails from u2 to the signed-in u1, subjects "m1", "m2", ...
  void addInbox(int n) {
    for (int i = 1; i <= n; ++i) addMail("u2", "*u1-0-0-0*", "1", "", "m" + std::to_string(i));
  }
};

}  // namespace lumora::messaging::mail
