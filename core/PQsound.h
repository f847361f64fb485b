// sound.asp: plays the chime in the hidden frame for three seconds.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQsound final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
