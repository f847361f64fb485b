// The account and password rules of the sign-up forms.
#include "runtime/access/account_names.h"

#include "platform/value/value.h"

namespace lumora::runtime::inline access {
namespace {

bool isWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

}  // namespace

bool isRegistrableAccount(std::string_view name) {
  if (name.empty() || name.size() > 16 || iequals(name, "sa")) return false;
  for (char c : name)
    if (!isWordChar(c)) return false;
  return true;
}

bool isPasswordText(std::string_view password) {
  for (char c : password)
    if (!isWordChar(c)) return false;
  return true;
}

}  // namespace lumora::runtime::inline access
