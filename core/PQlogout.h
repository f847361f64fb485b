// The logout (logout.asp): asks, then ends the staff login.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQlogout final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
