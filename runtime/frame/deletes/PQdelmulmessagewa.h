// The wait page DelMulmessageWait.asp of a three-step delete.
#pragma once

#include "runtime/frame/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::frame {

class PQdelmulmessagewa final : public Page {
 public:
  void I_init(PageContext& ctx) override;
};

}  // namespace lumora::runtime::frame
