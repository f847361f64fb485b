// Mail passwords under the registry store's machine key.
#include "runtime/messages/mail_password.h"

#include "config/quellin.h"
#include "platform/sys/registry.h"

namespace lumora::runtime::messages {
namespace {

sys::Protector protector(const PageContext& ctx) {
  return sys::Protector(ctx.env.settings.registryRoot / config::kMachineKeyFile);
}

}  // namespace

std::string protectMailPassword(const PageContext& ctx, std::string_view plain) {
  if (plain.empty()) return {};
  return protector(ctx).protect(plain);
}

std::string openMailPassword(const PageContext& ctx, std::string_view stored) {
  return protector(ctx).unprotect(stored);
}

}  // namespace lumora::runtime::messages
