// Every page that takes an account name and counts it when it is no
// one's, and one request of each as its form or its client sends it.
#pragma once

#include <string>

#include "platform/http/server_objects.h"
#include "testkit/page_test.h"

namespace lumora::testkit {

enum class NamePage { Handshake, Launch, Monitor, SignIn, Portal, StaffReset, PortalReset };
inline constexpr const char* kNamePages[] = {"Handshake", "NotifierLaunch", "NotifierMonitor", "SignIn",
                                             "PortalSignIn", "StaffReset", "PortalReset"};
inline bool isCustomers(NamePage p) { return p == NamePage::Portal || p == NamePage::PortalReset; }
// Whether the page tests a password (the reset pages take a name alone).
inline bool hashes(NamePage p) { return p != NamePage::StaffReset && p != NamePage::PortalReset; }

inline Request::Init namePageRequest(NamePage page, const std::string& name, const std::string& password,
                                     const std::string& address) {
  Request::Init init;
  init.remoteAddr = address;
  Fields form;
  switch (page) {
    case NamePage::Handshake:
    case NamePage::Launch:
      init.path = page == NamePage::Handshake ? "/CilentConnection.asp" : "/ClientLogin.asp";
      init.rawQuery = encodeFields({{"UserName", name}, {"PassWord", password}});
      break;
    case NamePage::Monitor:
      init.path = "/CilentMonitor.asp";
      form = {{"UserName", name}, {"PassWord", password}, {"DisContent", ""}};
      break;
    case NamePage::SignIn:
      init.path = "/loginverify.asp";
      form = {{"UserName", name}, {"password", password}};
      break;
    case NamePage::Portal:
      init.path = "/customerhome/systemfile/login.asp";
      form = {{"action", "login"}, {"username", name}, {"password", password}};
      break;
    case NamePage::StaffReset:
      init.path = "/LosePassAction.asp";
      form = {{"username", name}, {"Remark", "电话 123"}};
      break;
    case NamePage::PortalReset:
      init.path = "/customerhome/systemfile/LosePassAction.asp";
      form = {{"username", name}};
      break;
  }
  if (!form.empty()) {
    init.method = "POST";
    init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    init.body = encodeFields(form);
  }
  return init;
}

}  // namespace lumora::testkit
