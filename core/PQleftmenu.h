// Leftmenu.asp: the classic left menu, one sliding bar per module group.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQleftmenu final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
