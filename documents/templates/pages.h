// The page classes of the official-document templates: process templates
// with their work points and chart, and text templates. The page table is
// pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::documents::templates {

// The process template form, new or edit.
class PQodfilemodel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves a process template's name, order number and description.
class PQodfilemodeldo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The process template list, one page at a time.
class PQodfilemodellist final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The work point form of a template, new or edit.
class PQodmodel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves a work point; a new one moves the later points down.
class PQodmodeldo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The chart of one template's work points.
class PQodmodeldis final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Asks before a work point is deleted.
class PQodmodeldelalert final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The wait page on the way to the work point delete.
class PQodmodeldelwait final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes one work point.
class PQodmodeldel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Asks before a process template is deleted.
class PQodfilemodeldela final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The wait page on the way to the process template delete.
class PQodfilemodeldelw final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes a process template with its work points.
class PQodfilemodeldel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The text template form with the rich-text editor.
class PQodgongwenmodel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves a text template.
class PQodgongwenmodeld2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The text template list.
class PQodgongwenmodell final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes the checked text templates.
class PQodgongwenmodeld final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::documents::templates
