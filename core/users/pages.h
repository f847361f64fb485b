// The page classes of the user administration and the user records,
// each under one line saying what it is. The page table is pages.cpp.
#pragma once

#include "runtime/page.h"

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

}  // namespace lumora::core::users
