// left.asp: the left pane with its menu and personal-tools tabs.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQleft final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
