// loadmenu.asp: the waiting page that stands in the menu frame while a menu page is built.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQloadmenu final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
