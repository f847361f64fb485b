// The login verification (loginverify.asp): signs a staff session in.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQloginverify final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
