// The page classes of asset management: the owner picker of the asset form
// and search, and the three steps of the asset multi-delete. The page table
// is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::assets {

// Picks one user of the asset scope as an asset's owner.
class PQassetpeoplesele final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Asks before the ticked assets are deleted.
class PQAssdelmulassets final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The wait page on the way to the asset delete.
class PQAssdelmulassets2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes the listed assets of the user's scope with their owner rows.
class PQAssmulassetsdel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::assets
