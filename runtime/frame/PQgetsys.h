// The customisation include as a page of its own. It carries no connection
// start-up, so its query fails and reports once.
#pragma once

#include "runtime/frame/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::frame {

class PQgetsys final : public Page {
 public:
  void I_init(PageContext& ctx) override;
};

}  // namespace lumora::runtime::frame
