// The page classes of the main frame and the classic menu,
// each under one line saying what it is. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::core::frame {

// main.asp: the main window's frameset; its frame names are how desktop pages reach each other.
class PQmain final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// MenuMain.asp: the menu host in the left pane; shows the last menu behind the waiting page.
class PQmenumain final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// loadmenu.asp: the waiting page that stands in the menu frame while a menu page is built.
class PQloadmenu final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// left.asp: the left pane with its menu and personal-tools tabs.
class PQleft final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Leftmenu.asp: the classic left menu, one sliding bar per module group.
class PQleftmenu final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core::frame
