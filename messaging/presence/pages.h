// The page classes of the online presence, each under one line saying what
// it is. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::messaging::presence {

// OnLinePeopleList.asp: the online-people panel of the tools pane.
class PQonlinepeoplelis final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// OnlinePeopleListRefresh.asp: the panel's hidden refresh page.
class PQonlinepeoplelis2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// OnlinePeopleTree.asp: the departments and their people as a folder tree.
class PQonlinepeopletre final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// InMeetingPeopleList.asp: the staff present in the discussion room.
class PQinmeetingpeople final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// netmeeting.asp: the video call's wait page.
class PQnetmeeting final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::messaging::presence
