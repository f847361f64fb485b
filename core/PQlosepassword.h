// The forgotten-password request form (losepassword.asp).
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQlosepassword final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
