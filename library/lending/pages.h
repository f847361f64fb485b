// The library's reply and lending pages (QuellinSystemOne), in the folder book/.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::library::lending {

// The lending form of one agreed application.
class PQBookbooklend final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::library::lending
