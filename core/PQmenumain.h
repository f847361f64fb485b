// MenuMain.asp: the menu host in the left pane. Shows the user's last menu
// behind the waiting page and switches between the two menus.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQmenumain final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
