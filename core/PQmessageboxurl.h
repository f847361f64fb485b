// The prompt box whose button opens the given address in the same window; it also removes the working files an external-mail send left behind.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQmessageboxurl final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
