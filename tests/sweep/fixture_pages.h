// Pages with one fault each, registered only in the sweep's own tests, so a
// sweep that could no longer find a fault is noticed; and one page without
// faults, so a sweep that finds faults where there are none is noticed too.
#pragma once

#include "runtime/frame/page_registry.h"

namespace lumora::sweep {

// The fixture pages, registered once.
const runtime::PageRegistry& fixturePages();

}  // namespace lumora::sweep
