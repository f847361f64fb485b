// The page classes of official-document drafting: the drafting form, its
// save and result box. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::documents::drafting {

// The drafting form of a new document, or of one of the author's documents
// whose flow has not started.
class PQodmanage final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves the drafting form: the document row and its attachments.
class PQodmanagedo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The result box of a save, leading on to the document's flow.
class PQodmanagedonext final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The signed-in author's documents, one page at a time, with the search bar.
class PQodmanagelist final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The author's list at its second address: every row offers the delete.
class PQodapplylist final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The manuscript of one document, for its author and its handlers.
class PQodmanagedis final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The archive desk: the author's finished documents that wait to be filed.
class PQoddocument final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Asks before a document is deleted.
class PQodmanagedelaler final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The wait notice on the way to the delete.
class PQodmanagedelwait final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes one of the author's documents with all it owns.
class PQodmanagedel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The archive desk's frame of a finished document: filing, revisions, manuscript.
class PQoddisplay final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The view frame of a document: its revisions and its manuscript.
class PQoddisplayonly final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::documents::drafting
