// The page classes of the start page and the information centre. The page
// table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::desk::start {

// OA_MyToday.asp: the start page of the work area, with presence, news,
// pending work, schedule, work arrangements and birthdays.
class PQoamytoday final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// OA_InforCenter.asp: tabs over the information-centre tables the user may
// maintain, and their column management.
class PQoainforcenter final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::desk::start
