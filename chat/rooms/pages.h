// The page classes of the meeting rooms: the room list with its settings,
// the entry, the chat window with its input bar, the message service, the
// window's script and the page the window is sent to when it must leave.
// The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::chat::rooms {

// The room list; maintainers also create, change and delete rooms here.
class PQChaoaroomlist final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The door of a room: admits at once, or after the room's password.
class PQChaispassword final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The chat window: people, board and the input bar.
class PQChachat final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
  void PQChabottom2I_init(runtime::PageContext& ctx);
};

// The input bar as a page of its own (the bare fragment).
class PQChabottom final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The message service: presence, the board and the window's notices.
class PQChachatout final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The chat window's script.
class PQChatmeetinglib final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Where the window goes when its time ran out or it was removed: closes it.
class PQChalogin final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::chat::rooms
