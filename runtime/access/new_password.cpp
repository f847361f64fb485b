// The rules of a password being chosen.
#include "runtime/access/new_password.h"

#include "platform/value/vb.h"
#include "runtime/access/password.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"

namespace lumora::runtime::access {
namespace {

constexpr int kDefaultLimit = 64;

}  // namespace

int newPasswordLimit(const PageContext& ctx) {
  const int limit = ctx.env.settings.passwordMaxLength;
  // A setting of 0 or -5 gives 64, so a missing or negative bound never refuses every password.
  return limit < 1 ? kDefaultLimit : limit;
}

std::string newPasswordTooLongText(int limit) {
  return "对不起，密码最多只能有" + std::to_string(limit) + "个字符。";
}

std::optional<std::string> newPasswordRefusal(const PageContext& ctx, std::string_view password) {
  const int limit = newPasswordLimit(ctx);
  // The bound itself is allowed: with a limit of 64, 64 characters pass and 65 are refused, as in
  // the page's own check.
  if (vb::len(password) <= limit) return std::nullopt;
  return newPasswordTooLongText(limit);
}

namespace {

// The hash, or none when it got no turn in time.
template <class Hash>
std::optional<std::string> unlessNoTurn(Hash hash) {
  // Only HashNotRun becomes an empty result; any other exception passes through to the caller.
  try {
    return hash();
  } catch (const HashNotRun&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> newPasswordHash(std::string_view password) {
  return unlessNoTurn([&] { return hashPassword(password); });
}

std::string postedPasswordHash(PageContext& ctx, std::string_view password) {
  if (std::optional<std::string> hash = newPasswordHash(password)) return *hash;
  // Nothing is returned after this call, so it must end the page and not come back.
  messageBoxReturn(ctx, 0, kPasswordNotSetText);
}

std::optional<std::string> newExactPasswordHash(std::string_view password) {
  return unlessNoTurn([&] { return hashExactPassword(password); });
}

std::string newPasswordInput(std::string_view name, std::string_view cls, InputId id, std::string_view hint) {
  // The name and class go into the markup as given, so callers pass text already fit for an
  // attribute; only the hint is escaped here.
  std::string s = "<input type=\"password\" name=\"" + std::string(name) + "\"";
  if (id == InputId::SameAsName) s += " id=\"" + std::string(name) + "\"";
  s += " class=\"" + std::string(cls) + "\"";
  if (!hint.empty()) s += " title=\"" + html::attr(hint) + "\"";
  return s + " autocomplete=\"new-password\">";
}

std::string newPasswordHint(const PageContext& ctx, std::string_view more) {
  // Left unescaped because newPasswordInput escapes its hint; escaping here too would show
  // entities to the user.
  std::string hint = "字母、数字或下划线，最多" + std::to_string(newPasswordLimit(ctx)) + "个字符";
  if (!more.empty()) hint += "；" + std::string(more);
  return hint;
}

std::string newPasswordCheckScript(const PageContext& ctx) {
  const int limit = newPasswordLimit(ctx);
  // The limit and message are fixed in the script when the page is built.
  return "function newPasswordTooLong(field) {\n"
         "\tif (field.value.length <= " + std::to_string(limit) + ") return false;\n"
         "\talert(\"" + js::str(newPasswordTooLongText(limit)) + "\");\n"
         "\tfield.focus();\n"
         "\treturn true;\n"
         "}\n";
}

}  // namespace lumora::runtime::access
