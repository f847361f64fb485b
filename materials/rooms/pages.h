// The page classes of the store rooms and the finance and keepers' work
// lists. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::materials::rooms {

// The store-room register, one page at a time.
class PQMatmaterialstor final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The pop-up that adds a store room with its keeper.
class PQMatmaterialstor2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes a store room and returns to the register.
class PQMatmaterialstor3 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The pop-up that changes a store room's name or keeper.
class PQMatmaterialstor4 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The finance check queue: the bills with unchecked lines, each to check.
class PQMatfinancemater3 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The unchecked bills, each to show and to correct.
class PQMatfinancemater4 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The finance staff's transfer list.
class PQMatmaterialbill final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The managers' transfer and application list.
class PQMatmaterialbill2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The storekeepers' transfer and application list.
class PQMatmaterialbill3 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// An empty document.
class PQMatmaterialprep final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::materials::rooms
