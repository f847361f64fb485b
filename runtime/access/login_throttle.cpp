// Failed-login counts are shared values, so every host of the installation
// counts the same failures; one value per account or address: "<count>
// <time of the last failure>". Only accounts that exist
// are counted, so the values grow with the accounts and the addresses, not
// with every name an attacker types.
#include "runtime/access/login_throttle.h"

#include <string>

#include "platform/value/vb.h"

namespace lumora::runtime::inline access {
namespace {

struct Failures {
  int count = 0;
  Date last;
};

std::string_view prefixOf(LoginKey kind) {
  switch (kind) {
    case LoginKey::Account: return "LoginFailures.account.";
    case LoginKey::Address: return "LoginFailures.address.";
    case LoginKey::CustomerAccount: return "LoginFailures.customer.";
    case LoginKey::CustomerAddress: return "LoginFailures.customeraddress.";
  }
  return "LoginFailures.";
}

std::string appKey(LoginKey kind, std::string_view key) { return std::string(prefixOf(kind)) + toLowerAscii(key); }

Failures parse(const std::optional<std::string>& v) {
  if (!v) return {};
  const std::string& t = *v;
  const auto blank = t.find(' ');
  if (blank == std::string::npos) return {};
  const std::optional<Date> last = Date::parse(t.substr(blank + 1));
  if (!last) return {};
  try {
    return {std::stoi(t.substr(0, blank)), *last};
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

bool loginPaused(PageContext& ctx, LoginKey kind, std::string_view key) {
  const Settings& s = ctx.env.settings;
  if (s.loginFailuresBeforeDelay <= 0) return false;
  const Failures f = parse(sharedValues(ctx).get(appKey(kind, key)));
  if (f.count < s.loginFailuresBeforeDelay) return false;
  return vb::dateDiff("s", f.last, ctx.now()) < s.loginDelaySeconds;
}

void recordLoginFailure(PageContext& ctx, LoginKey kind, std::string_view key) {
  const std::string now = ctx.now().iso();
  // Two failures at once, on one host or two, both count.
  sharedValues(ctx).update(appKey(kind, key), [&](const std::optional<std::string>& v) {
    return std::to_string(parse(v).count + 1) + " " + now;
  });
}

void clearLoginFailures(PageContext& ctx, LoginKey kind, std::string_view key) {
  sharedValues(ctx).remove(appKey(kind, key));
}

}  // namespace lumora::runtime::inline access
