// The self-registration form with which a visitor applies for an account.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQnewregister final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
