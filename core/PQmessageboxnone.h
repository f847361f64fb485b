// The prompt box without a button (a missing right or set-up).
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQmessageboxnone final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
