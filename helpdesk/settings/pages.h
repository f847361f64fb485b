// The page classes of the help-desk settings: the settings frame, the
// request-type tree with its form, save and delete, the work points with
// their list, form, save and delete, and the customer delete. The page
// table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::helpdesk::settings {

// The settings frame: four tabs, each page in its own inline frame.
class PQHelinfomain final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The request-type tree with the links that keep it.
class PQHelreqtypelist final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The style and script of the folding trees, as a page of its own.
class PQHeltreeviewjs final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The request-type form, a new child type or an existing type.
class PQHelreqtype final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves a request type.
class PQHelreqtypedo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Asks before a request type is deleted with everything below it.
class PQHeldelreqtype final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The wait page on the way to the request-type delete.
class PQHeldelreqtypewa final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes a request type, its sub-types and their requests.
class PQHelreqtypedel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The work-point list, one page at a time.
class PQHelqaworkstagli final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The work-point form, new or edit.
class PQHelqaworkstag final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves a work point.
class PQHelqaworkstagdo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Asks before a work point is deleted.
class PQHelqaworkstagde2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The wait page on the way to the work-point delete.
class PQHelqaworkstagde3 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes one work point.
class PQHelqaworkstagde final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Asks before the chosen customers are deleted with their requests.
class PQHeldelmulcustom final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The wait page on the way to the customer delete.
class PQHeldelmulcustom2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes the chosen customers with all their requests.
class PQHelmulcustomerd final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::helpdesk::settings
