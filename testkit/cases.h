// Table cases of parameterised tests print as their name in a failing
// test's report, in place of the bytes gtest prints for a struct it cannot
// print. A test file brings the printer into the namespace of its case
// structs with `using lumora::testkit::PrintTo;`.
#pragma once

#include <ostream>
#include <string_view>

namespace lumora::testkit {

template <class Case>
  requires requires(const Case& c) { std::string_view{c.name}; }
void PrintTo(const Case& c, std::ostream* os) {
  *os << std::string_view{c.name};
}

}  // namespace lumora::testkit
