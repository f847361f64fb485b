// What the material add and edit pop-ups share: the head with the client
// check, which on the add form also asks for both classes, and the rows of
// the descriptive fields.
#pragma once

#include <string>
#include <string_view>

namespace lumora::materials::catalogue {

enum class ClassChecks { Ask, Skip };

// The whole head, up to </head>, titled `title`.
std::string materialFormHead(std::string_view title, ClassChecks classes);

// One labelled text input, its value attribute-encoded; maxLength 0 for
// none.
std::string materialInput(std::string_view label, std::string_view name, std::string_view value,
                          int maxLength);

// The seven descriptive rows, from 名称 to 最低存量, with the values given
// (all empty but the price unit's on the add form).
struct MaterialValues {
  std::string CSName, CSStandard, CSModel, Unit, MoneyUnit, MaxNumber, MiniNumber;
};
std::string materialInputs(const MaterialValues& v);

}  // namespace lumora::materials::catalogue
