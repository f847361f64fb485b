// The page classes of the message boxes and the meeting editor window,
// each under one line saying what it is. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::core::boxes {

// The prompt box whose button opens the given address in the same window; it also removes the working files an external-mail send left behind.
class PQmessageboxurl final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The prompt box whose button opens the given address in the parent window.
class PQmessageboxpurl final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The prompt box whose button closes the window (pop-up windows).
class PQmessageboxclose final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The prompt box whose button steps back to the form (input errors).
class PQmessageboxretur final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The prompt box without a button (a missing right or set-up).
class PQmessageboxnone final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The prompt box whose button opens the return address a list page kept in the session.
class PQmsgsessionurl final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The prompt box whose button follows the navigation the approval page kept in the session.
class PQmsgurl final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The prompt box's body table alone, with an empty message.
class PQmessagedis final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The body of the modal message dialog that client scripts open through the picker: a message and one of three button sets whose answer (1 or 0) goes back to the opener.
class PQmsg final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The meeting editor's full-screen window: a second editor that takes over its opener's text and keeps the opener up to date.
class PQMeefullscreen final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core::boxes
