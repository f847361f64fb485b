// The page classes of the help-desk request entry: the request form and
// save, the saved page, the staff's own list, the view and display frame of
// one request, the customer picker, and the customer mass mail. The page
// table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::helpdesk::entry {

// The request form, a new request or an entered one.
class PQHelqamanage final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves a request with its attachments.
class PQHelqamanagedo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The box after a save, leading to the request's flow.
class PQHelqamanagedone final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The requests the signed-in staff member entered, one page at a time.
class PQHelqamanagelist final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// One request as it was entered.
class PQHelqamanagedis final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The two-tab frame of one request: its history and the request as entered.
class PQHelqadisplayonl final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The customer picker's pop-up frame.
class PQHelsearchcustom final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The customer mass-mail form.
class PQHelqaemailsend final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Sends the mass mail through the user's account.
class PQHelqaemailsendd final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::helpdesk::entry
