// The page classes of help-desk processing: the handlers' waiting list,
// the processing frame, form and save, the history of a request's
// processing and the withdrawal of the user's record. The page table is
// pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::helpdesk::handling {

// The requests waiting for the signed-in handler.
class PQHelqaacceptlist final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The processing frame of one request.
class PQHelqafeedbackma final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The handler's processing form at the request's current work point.
class PQHelqafeedback final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// Saves the processing record and passes the request on.
class PQHelqafeedbackdo final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The processing history of one request.
class PQHelqafeeddis final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// Asks before the user's processing record is withdrawn.
class PQHelqaacceptdela final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The wait notice before the withdrawal.
class PQHelqaacceptdelw final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// Withdraws the user's processing record at the current work point.
class PQHelqaacceptdel final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::helpdesk::handling
