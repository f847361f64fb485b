// The wait page DelPeopleWait.asp of a three-step delete.
#pragma once

#include "runtime/page.h"

namespace lumora::runtime {

class PQdelpeoplewait final : public Page {
 public:
  void I_init(PageContext& ctx) override;
};

}  // namespace lumora::runtime
