// The page classes of the positions: the rights editor and its save, the
// position delete flow, the folder access window and the position copy,
// each under one line saying what it is. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::core::positions {

// ZQ_DutyPower.asp: the rights editor of one position.
class PQzqdutypower final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// ZQ_DutyPowerDo.asp: saves a position's name and right codes.
class PQzqdutypowerdo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// ZQ_DutyPowerDelAlert.asp: asks before a position is deleted.
class PQzqdutypowerdela final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// ZQ_DutyPowerDelWait.asp: the notice on the way to the delete.
class PQzqdutypowerdelw final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// ZQ_DutyPowerDel.asp: deletes a position.
class PQzqdutypowerdel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// RoleList.asp: the rights of every position on one document folder.
class PQrolelist final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// RoleListDo.asp: saves the rights of every position on one folder.
class PQrolelistdo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// ZQ_DepartDutyCopy.asp: copies a position into other departments.
class PQzqdepartdutycop final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::core::positions
