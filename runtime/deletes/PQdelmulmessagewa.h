// The wait page DelMulmessageWait.asp of a three-step delete.
#pragma once

#include "runtime/page.h"

namespace lumora::runtime {

class PQdelmulmessagewa final : public Page {
 public:
  void I_init(PageContext& ctx) override;
};

}  // namespace lumora::runtime
