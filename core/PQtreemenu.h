// treemenu.asp: the tree menu, the default menu of the left pane.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQtreemenu final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
