// The page classes of meeting attendance: the invited list, the two meeting
// displays, the answer form and its save, the all-meetings list and its
// condition dialog. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::meetings::attendance {

// The meetings not yet ended to which the user is invited.
class PQMeeoameetingent final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// One meeting notice, read-only; opening it marks it read for a participant.
class PQMeemeetinginfod final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// One meeting with its minutes, for the all-meetings list.
class PQMeemeetingallin final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The attendance answer form.
class PQMeemeetingfeedb final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves a participant's answer and marks the item answered.
class PQMeemeetingfeedb2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Every meeting the user may look up, by conditions, page by page.
class PQMeeoameetingall final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The condition dialog of the all-meetings list.
class PQMeeoacondition final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::meetings::attendance
