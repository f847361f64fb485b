// The page classes of the login and own-account pages,
// each under one line saying what it is. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::core::login {

// The staff sign-in form (login.asp), reached through the entry page.
class PQlogin final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The login verification (loginverify.asp): signs a staff session in.
class PQloginverify final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The logout (logout.asp): asks, then ends the staff login.
class PQlogout final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The forgotten-password request form (losepassword.asp).
class PQlosepassword final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The forgotten-password request action (LosePassAction.asp).
class PQlosepassaction final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The signed-in user's own information form.
class PQmyinfor final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves the own information form into the signed-in user's account row.
class PQmyinfordo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The self-registration form with which a visitor applies for an account.
class PQnewregister final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Stores a self-registration as an account awaiting approval.
class PQnewregisterdo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The per-user settings start-up run as a page of its own; it writes nothing.
class PQmyconfig final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core::login
