// The prompt box whose button follows the navigation the approval page kept in the session.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQmsgurl final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
