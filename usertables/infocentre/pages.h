// The page classes of the information-centre tables, each under one line
// saying what it is. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::usertables::infocentre {

// Usr_infocust.asp: the paged, searchable record list of one
// information-centre table.
class PQusrinfocust final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Usr_InfoDetail.asp: the read-only detail of one record of any engine table.
class PQusrinfodetail final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::usertables::infocentre
