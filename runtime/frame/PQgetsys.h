// The customisation include as a page of its own. It carries no connection
// start-up, so its query fails and reports once.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::runtime::inline frame {

class PQgetsys final : public Page {
 public:
  void I_init(PageContext& ctx) override;
};

}  // namespace lumora::runtime::inline frame
