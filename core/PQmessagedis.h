// The prompt box's body table alone, with an empty message.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQmessagedis final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
