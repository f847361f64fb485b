// The page classes of the help-desk request flow: the flow page with the
// template application and the start, the work-point form, save and
// delete, and the handler picker. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::helpdesk::flow {

// The flow page of one request.
class PQHelqamanagesequ5 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The work-point form, a new point or a stored one.
class PQHelqamanagesequ final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves one work point.
class PQHelqamanagesequ6 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Asks before a work point is deleted.
class PQHelqamanagesequ3 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The wait notice before the delete.
class PQHelqamanagesequ4 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes one work point.
class PQHelqamanagesequ2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The handler picker of the work-point form.
class PQHelqaselect final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::helpdesk::flow
