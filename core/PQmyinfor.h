// The signed-in user's own information form.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQmyinfor final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
