// The prompt box whose button closes the window (pop-up windows).
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQmessageboxclose final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
