// The account and password rules of the sign-up forms.
#include "runtime/access/account_names.h"

#include "platform/value/value.h"

namespace lumora::runtime::access {
namespace {

// Plain range tests keep the locale out of it; the bytes of any non-ASCII UTF-8 character fall
// outside every range and are refused.
bool isWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

}  // namespace

// The size is in bytes, but as only ASCII passes the loop, an accepted name has as many characters
// as bytes.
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

// Inside the raw string, "\n" stays a backslash and an n, which the browser's script then reads as
// a line break. A refused password is emptied, a refused account is left for correction.
const std::string_view kLoginFormScript = R"JS(<script language="javascript">
function ValidateForm(theForm) {
  if (theForm.username.value == "") {
    alert("请填写用户账号");
    theForm.username.focus();
    return false;
  }
  if (!IsAccount(theForm.username.value)) {
    alert("用户账号含有非法字符！\n合法字符只能是字母(a-z,A-Z)，数字(0-9)，下划线(_)。");
    theForm.username.focus();
    return false;
  }
  if (Str1CharAllInStr2(theForm.password.value, "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_") == 0) {
    alert("密码中含有非法字符。");
    theForm.password.value = "";
    theForm.password.focus();
    return false;
  }
  return true;
}
</script>
)JS";

}  // namespace lumora::runtime::access
