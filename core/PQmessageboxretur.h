// The prompt box whose button steps back to the form (input errors).
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQmessageboxretur final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
