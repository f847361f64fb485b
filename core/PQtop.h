// top.asp: the bar across the top of the main window.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQtop final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
