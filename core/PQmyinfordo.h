// Saves the own information form into the signed-in user's account row.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQmyinfordo final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
