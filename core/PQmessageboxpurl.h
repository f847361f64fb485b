// The prompt box whose button opens the given address in the parent window.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQmessageboxpurl final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
