// The page classes of the short messages, each under one line saying what
// it is. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::messaging::messages {

// ShortMsg.asp: the one-to-one window with the conversation below it.
class PQshortmsg final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// ShortMsgSave.asp: stores a posted message, one row per recipient.
class PQshortmsgsave final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// ShortMsgShow.asp: the received-message popup.
class PQshortmsgshow final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// ShortmsgClear.asp: clears a conversation from the user's side.
class PQshortmsgclear final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// PowerSelect.asp: the multi-user picker.
class PQpowerselect final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// ShortMsgMUL.asp: the multi-recipient window.
class PQshortmsgmul final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::messaging::messages
