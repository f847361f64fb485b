// The page classes of the help-desk knowledge base: the list of entries
// with the quick and the dialog search, one entry's view, the dialog of
// the search conditions, the entry form and its save, and the three-step
// delete of ticked entries. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::helpdesk::knowledge {

// The entries, one page at a time, with both searches.
class PQHelqaknowledge final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// One entry, read-only, with its files.
class PQHelqaknowledgei final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The dialog of the list's search conditions.
class PQHelqakbconditio final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The form of a new entry, of a request's solution and of an edit.
class PQHelqadocumentin final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// Saves the entry form with its files.
class PQHelqadocumentin2 final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// Asks before the ticked entries are deleted.
class PQHeldelmulkb final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// The wait notice before the delete.
class PQHeldelmulkbwait final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// Deletes the ticked entries with their files.
class PQHelmulkbdel final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::helpdesk::knowledge
