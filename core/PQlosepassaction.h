// The forgotten-password request action (LosePassAction.asp).
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQlosepassaction final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
