// The page classes of the material statistics: the in and out statistics
// and the stock per store room, each with its query form, and the stock
// alert list. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::materials::statistics {

// The stock-in or stock-out statistics of a period, per material and class.
class PQMatmaterialcost2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The in and out statistics' query form.
class PQMatmaterialcost final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The stock of every material in every store room at a cut-off day.
class PQMatmaterialstoc2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The stock report's query form.
class PQMatmaterialstoc final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The materials whose stock lies outside their bounds, page by page.
class PQMatmaterialaler final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::materials::statistics
