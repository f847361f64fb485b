// The body of the modal message dialog that client scripts open through the picker: a message and one of three button sets whose answer (1 or 0) goes back to the opener.
#pragma once

#include "runtime/page.h"

namespace lumora::core {

class PQmsg final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core
