// Stores a self-registration as an account awaiting approval.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQnewregisterdo final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
