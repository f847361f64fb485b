// The page classes of the help-desk flow templates: the template list, form,
// save and delete, and the steps of one template with their chart, form,
// save and delete. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::helpdesk::templates {

// The flow-template list, one page at a time.
class PQHelqafilemodell final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The flow-template form, new or edit.
class PQHelqafilemodel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves a flow template.
class PQHelqafilemodeld4 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Asks before a flow template is deleted.
class PQHelqafilemodeld2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The wait page on the way to the flow-template delete.
class PQHelqafilemodeld3 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes a flow template with its steps.
class PQHelqafilemodeld final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The form of one template step, new or edit.
class PQHelqamodel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The chart of one template's steps.
class PQHelqamodeldis final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves a template step; a new one moves the later steps down.
class PQHelqamodeldo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Asks before a template step is deleted.
class PQHelqamodeldelal final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The wait page on the way to the step delete.
class PQHelqamodeldelwa final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes one template step.
class PQHelqamodeldel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::helpdesk::templates
