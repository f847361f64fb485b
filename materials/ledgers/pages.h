// The page classes of the material ledgers: the stock-goods ledger, the
// store-room flow and the material flow, each with its query form. The
// page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::materials::ledgers {

// The stock-goods ledger of one material over a period.
class PQMatfinancemater2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The stock-goods ledger's query form.
class PQMatfinancemater final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The store-room flow of one or all rooms and materials over a period.
class PQMatkufangtj final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The store-room flow's query form.
class PQMaterialkufang final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The material flow of all checked stock-in and stock-out lines over a period.
class PQMatmaterialacco2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The material flow's query form.
class PQMatmaterialacco final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::materials::ledgers
