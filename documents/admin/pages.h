// The page classes of the official-document administration: the tabbed
// frame, the numbering rule and the work stages. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::documents::admin {

// The administration frame: one tab per administration page the user may open.
class PQodfrmmain final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The numbering rule form.
class PQodsystem final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves the numbering rule.
class PQodsystemdo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The work stage list, one page at a time.
class PQodworkstaglist final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The work stage form, new or edit.
class PQodworkstag final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves a work stage.
class PQodworkstagdo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Asks before a work stage is deleted.
class PQodworkstagdelal final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The wait page on the way to the work stage delete.
class PQodworkstagdelwa final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes a work stage that no flow names.
class PQodworkstagdel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::documents::admin
