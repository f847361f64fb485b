// The shared-function include as a page of its own: writes nothing.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::runtime::inline frame {

class PQhtfunction final : public Page {
 public:
  void I_init(PageContext& ctx) override;
};

}  // namespace lumora::runtime::inline frame
