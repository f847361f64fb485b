// The page classes of official-document routing. The page table is pages.cpp.
#pragma once

#include "runtime/page.h"

namespace lumora::documents {

// The flow of one document: its work points, the template application and
// the flow start.
class PQodmanagesequenc5 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::documents
