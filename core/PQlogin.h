// The staff sign-in form (login.asp), reached through the entry page.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQlogin final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
