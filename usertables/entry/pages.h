// The page classes of the user-defined record entry, each under one line
// saying what it is. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::usertables {

// Usr_NewRow.asp: the entry and edit form of one record of any engine table.
class PQusrnewrow final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Usr_NewRowMain.asp: the pop-up frameset around the record form.
class PQusrnewrowmain final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Usr_NewRowDo.asp: saves the record form, and starts an application's
// approval at its entry node.
class PQusrnewrowdo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::usertables
