// The run-time error number a call fails with; 0 when it does not fail.
#pragma once

#include <functional>

#include "platform/value/value.h"

namespace lumora::testsupport {

inline long errorNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const VbError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace lumora::testsupport
