// The page classes of official-document routing. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::documents::routing {

// The flow of one document: its work points, the template application and
// the flow start.
class PQodmanagesequenc5 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The work-point form of a document's flow, new or edit.
class PQodmanagesequenc final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves a work point; a new one moves the later points down.
class PQodmanagesequenc6 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Asks before a work point is deleted.
class PQodmanagesequenc3 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The wait page on the way to the work-point delete.
class PQodmanagesequenc4 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes one work point of a document's flow.
class PQodmanagesequenc2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The handler picker of the work-point form.
class PQodselect final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::documents::routing
