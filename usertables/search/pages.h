// The page classes of the user-defined table search, each under one line
// saying what it is. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::usertables::search {

// Usr_searchcust.asp: the search wizard, the province map and the paged
// result list of every engine table, also the help desk's customer pickers.
class PQusrsearchcust final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Usr_RowDelete.asp: deletes (cancels) one application or table row with
// its approval decisions.
class PQusrrowdelete final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Usr_showpic.asp: streams one picture field of one record.
class PQusrshowpic final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::usertables::search
