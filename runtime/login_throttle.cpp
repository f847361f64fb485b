// Failed-login counts live in the application, one value per account or
// address: "<count> <time of the last failure>". Only accounts that exist
// are counted, so the values grow with the accounts and the addresses, not
// with every name an attacker types.
#include "runtime/login_throttle.h"

#include <string>

#include "platform/value/vb.h"

namespace lumora::runtime {
namespace {

struct Failures {
  int count = 0;
  Date last;
};

std::string appKey(LoginKey kind, std::string_view key) {
  return std::string(kind == LoginKey::Account ? "LoginFailures.account." : "LoginFailures.address.") +
         toLowerAscii(key);
}

Failures read(PageContext& ctx, const std::string& key) {
  const Value v = ctx.application.get(key);
  if (!v.isText()) return {};
  const std::string& t = v.text();
  const auto blank = t.find(' ');
  if (blank == std::string::npos) return {};
  const std::optional<Date> last = Date::parse(t.substr(blank + 1));
  if (!last) return {};
  return {std::stoi(t.substr(0, blank)), *last};
}

}  // namespace

bool loginPaused(PageContext& ctx, LoginKey kind, std::string_view key) {
  const Settings& s = ctx.env.settings;
  if (s.loginFailuresBeforeDelay <= 0) return false;
  const Failures f = read(ctx, appKey(kind, key));
  if (f.count < s.loginFailuresBeforeDelay) return false;
  return vb::dateDiff("s", f.last, ctx.now()) < s.loginDelaySeconds;
}

void recordLoginFailure(PageContext& ctx, LoginKey kind, std::string_view key) {
  const std::string k = appKey(kind, key);
  auto lock = ctx.application.lock();  // two failures at once both count
  const Failures f = read(ctx, k);
  ctx.application.set(k, std::to_string(f.count + 1) + " " + ctx.now().iso());
}

void clearLoginFailures(PageContext& ctx, LoginKey kind, std::string_view key) {
  const std::string k = appKey(kind, key);
  if (!ctx.application.get(k).isEmpty()) ctx.application.set(k, Value());
}

}  // namespace lumora::runtime
