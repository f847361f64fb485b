// The wait page DelPeopleRegisterWait.asp of a three-step delete.
#pragma once

#include "runtime/frame/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::frame {

class PQdelpeopleregist2 final : public Page {
 public:
  void I_init(PageContext& ctx) override;
};

}  // namespace lumora::runtime::frame
