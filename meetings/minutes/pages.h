// The page classes of the meeting minutes: the registrant's list, the
// minutes editor and its save. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::meetings::minutes {

// The meetings the user registered, to write their minutes.
class PQMeeoameetinghea final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The minutes editor of one of the user's meetings.
class PQMeemeetingheade final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves the minutes with their pictures and files.
class PQMeemeetingheade2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::meetings::minutes
