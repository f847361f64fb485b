// The page classes of the user administration and the user records,
// each under one line saying what it is. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::core::users {

// PeopleList.asp: the active staff of the administrator's departments.
class PQpeoplelist final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// PeopleQuitList.asp: the departed staff, with restore and delete.
class PQpeoplequitlist final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// PeopleRegisterList.asp: the queue of account applications.
class PQpeopleregisterl final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// PeopleDel.asp: deletes an account with everything kept for it.
class PQpeopledel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// PeopleRegisterDel.asp: deletes an account application.
class PQpeopleregisterd final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// PeopLosePasswordlist.asp: the queue of forgotten-password requests.
class PQpeoplosepasswor final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// PeopLosePasswordReset.asp: one request's window, with the password reset.
class PQpeoplosepassres final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// PassWordDel.asp: takes a handled forgotten-password request out of the queue.
class PQpassworddel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// PeopleRegisterInfor.asp: the review form of one account application.
class PQpeopleregisteri final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// PepoleRegisterInforDo.asp: saves the review form.
class PQpepoleregisteri final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// PeopleInfor.asp: the user form with the personnel card and employee file.
class PQpeopleinfor final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// PepoleInforDo.asp: saves the user form.
class PQpepoleinfordo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// showPhoto.asp: streams a user's photo.
class PQshowphoto final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// showqianming.asp: streams a user's signature picture.
class PQshowqianming final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// PeopleSelect.asp: the one-user picker.
class PQpeopleselect final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// PeopleInforDis.asp: a user's card with a short internal mail to the user.
class PQpeopleinfordis final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core::users
