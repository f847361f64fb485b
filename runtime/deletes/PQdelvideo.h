// The confirm page DelVideo.asp of a three-step delete.
#pragma once

#include "runtime/page.h"

namespace lumora::runtime {

class PQdelvideo final : public Page {
 public:
  void I_init(PageContext& ctx) override;
};

}  // namespace lumora::runtime
