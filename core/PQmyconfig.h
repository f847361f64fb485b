// The per-user settings start-up run as a page of its own; it writes nothing.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQmyconfig final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
