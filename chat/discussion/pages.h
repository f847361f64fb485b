// The page classes of the discussion room: the room's frameset, its input
// bar, the post page and the poller. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::chat::discussion {

// The room: opens the store, places the session twelve messages back and
// writes the frameset.
class PQchatmain final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The input bar: the log of frame f1, the poller and the post form.
class PQchatinput final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Appends one posted message and shows the poster what is new.
class PQchatout final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The hidden poller: what is new for the session, every 5 seconds.
class PQchatshow final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::chat::discussion
