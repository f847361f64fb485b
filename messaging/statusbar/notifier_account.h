// The notifier's account check, shared by its three pages: exactly one
// active account of that name whose password matches. Failures are counted
// and paused like the login's, so the notifier's pages are no faster way
// to guess a password.
#pragma once

#include <optional>
#include <string>

#include "runtime/access/login_throttle.h"
#include "runtime/frame/page.h"

namespace lumora::messaging::statusbar {

struct NotifierAccount {
  std::string account;     // as stored
  std::string department;  // DepartMentID
  std::string duty;        // the position list
};

// The request's UserName and PassWord checked on the page connection;
// another site's request, or one without a name, is refused without a
// check. `verdict`, when given, takes how the check was judged, so that a
// page can tell one who must wait from a refusal. With `waitsOutPause`, a
// pause that ends within the wait bound is waited out (the request parked)
// and the check then made.
std::optional<NotifierAccount> checkNotifierAccount(runtime::PageContext& ctx, runtime::Verdict* verdict = nullptr,
                                                    bool waitsOutPause = false);

}  // namespace lumora::messaging::statusbar
