// The text fields of the staff registration form with the most characters
// each may hold: the form's maxlength, which the save checks again for a
// post that did not come through the form.
#pragma once

#include <string_view>

namespace lumora::core::login {

struct RegisterField {
  std::string_view name, label;
  int most;
};

inline constexpr RegisterField kRegisterFields[] = {
    {"TureName", "用户姓名", 15}, {"IDCard", "身份证", 20},   {"Sex", "性别", 10},      {"Telphone", "电话", 30},
    {"Mobile", "手机", 15},       {"BP", "传呼", 30},         {"Email", "电子信箱", 100}, {"Address", "地址", 25},
    {"SpeTech", "专长", 25},      {"ZIP", "邮编", 6},
};

// The most characters of the field named `name` (letter case ignored by the
// caller's spelling: the table spells each as the save reads it).
constexpr int registerFieldLength(std::string_view name) {
  for (const RegisterField& f : kRegisterFields)
    if (f.name == name) return f.most;
  return 0;
}

}  // namespace lumora::core::login
