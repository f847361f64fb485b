// main.asp: the main window's frameset, which fixes the frame names by
// which the desktop pages reach each other.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQmain final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
