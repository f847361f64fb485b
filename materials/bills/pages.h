// The page classes of the material bills: the stock bill form, the bill
// display and the materials result page. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::materials::bills {

// The stock bill form: entry, correction, finance check and display.
class PQMatmaterialinor3 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The printable display of one bill, and its save road.
class PQMatmaterialorde final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The result page on which the materials actions end.
class PQMatmessagebox final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::materials::bills
