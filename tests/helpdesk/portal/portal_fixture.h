// Customers of the portal for its page tests: accounts with hashed
// passwords and sign-ins as a browser posts them.
#pragma once

#include <string>

#include "runtime/access/password.h"
#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora::testkit {

// Rows go straight into the customer table, while sign-ins run through the login page, so a test
// can set up an account state first and then see how the page answers it.
class PortalTest : public HelpDeskTest {
 protected:
  void addCustomer(const std::string& account, const std::string& password, const std::string& state = "1",
                   const std::string& mail = "kehu@lumora.cn") {
    // The password is hashed here, so a test hands the same plain text to addCustomer and
    // customerLogin.
    exec("INSERT INTO ZQ_Customer (UserName, TureName, UserPassWord, EmailAddress, AccountState)"
         " VALUES (?, '客户甲', ?, ?, ?)",
         {account, runtime::hashPassword(password), mail, state});
  }
  Reply customerLogin(const std::string& account, const std::string& password, const std::string& action = "login",
                      const std::string& address = "127.0.0.1") {
    Fields form{{"username", account}, {"password", password}};
    // An empty action leaves the field out of the post altogether instead of sending it with no
    // value.
    if (!action.empty()) form.emplace_back("action", action);
    Request::Init init;
    init.method = "POST";
    init.path = "/customerhome/systemfile/login.asp";
    init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    init.body = encodeFields(form);
    init.remoteAddr = address;
    return send(std::move(init));
  }
  std::string customer() { return session().get("CurrentCustomer").toText(); }
};

// The portal's refusal box, addressed from customerhome/systemfile.
inline std::string portalBack(std::string_view page, std::string_view msg) {
  // Just the message is encoded; the page name goes in as given.
  return std::string(page) + "?msg=" + urlEncode(msg);
}

}  // namespace lumora::testkit
