// The prompt box whose button opens the return address a list page kept in the session.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQmsgsessionurl final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
