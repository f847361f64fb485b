// The page classes of official-document handling. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::documents::handling {

// The documents that wait for the signed-in handler at their current work point.
class PQodacceptlist final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The revision form of one document at its current work point.
class PQodfeedback final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The revision save; passing the document on moves its flow.
class PQodfeedbackdo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The handling frame: revision form, revision history, author and manuscript in tabs.
class PQodfeedbackmain final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The passed-on revisions of one document, point by point.
class PQodfeeddis final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Asks before a handler drops a received document.
class PQodacceptdelaler final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The wait notice that sends the browser on to the drop.
class PQodacceptdelwait final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Drops a received document: the handler's work at the point is marked
// finished and unhandled, and the flow moves by the point's rule.
class PQodacceptdel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::documents::handling
