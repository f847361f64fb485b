// The confirm page DelPeopleRegister.asp of a three-step delete.
#pragma once

#include "runtime/page.h"

namespace lumora::runtime {

class PQdelpeopleregist final : public Page {
 public:
  void I_init(PageContext& ctx) override;
};

}  // namespace lumora::runtime
