// The page classes of the tree menu, the top bar and the chime,
// each under one line saying what it is. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::core::menu {

// treemenu.asp: the tree menu, the default menu of the left pane.
class PQtreemenu final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// top.asp: the bar across the top of the main window.
class PQtop final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// sound.asp: plays the chime in the hidden frame for three seconds.
class PQsound final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// sysmonitor.asp: the hidden poller that writes the bottom bar's counters.
class PQsysmonitor final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core::menu
