// The page classes of the bottom bar and of the desktop notifier's three
// pages. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::messaging::statusbar {

// bottom.asp: the status bar at the foot of the main window.
class PQbottom final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// ClientLogin.asp: opens the desktop for the notifier without the login form.
class PQclientlogin final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// CilentConnection.asp: the notifier's handshake, one word for an account.
class PQcilentconnectio final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// CilentMonitor.asp: the notifier's counts of pending work, as text lines.
class PQcilentmonitor final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::messaging::statusbar
