// The page classes of the customer portal, each under one line saying what
// it is. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::helpdesk::portal {

// The customers' sign-in form and its check (customerhome/systemfile/login.asp).
class PQSyslogin final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The portal's connection include as a page: fills the connection cache.
class PQSysdbconn final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The portal's upload include as a page: writes nothing.
class PQSysuploadclass final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The portal's box with a button back to the form.
class PQSysmessageboxre final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The portal's box with a button that opens the given address.
class PQSysmessageboxur final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The forgotten-password form of the portal.
class PQSyslosepassword final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Mails a customer the one-time link that sets a new password.
class PQSyslosepassacti final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The mailed link's page: its button sets and shows a new password.
class PQSysresetpassword final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The customers' registration form and the signed-in customer's profile.
class PQhomenewcustomer final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves a registration or the signed-in customer's profile.
class PQhomenewcustomer2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::helpdesk::portal
