// The page classes of the document library. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::documents::library {

// The folder view: path, sub-folders and the folder's documents.
class PQoadocumentlist final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The document form: publish, edit one's own document, or file an official document.
class PQoadocumentinfor final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves the document form with its attachments and the reading notice.
class PQoadocumentinfor2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Shows one document in the pop-up window and records the reader.
class PQoadocdisplay final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Hands one attachment to a reader of its document.
class PQoadocattach final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Searches a folder and every folder below it, page by page.
class PQoadocsearch final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The dialog that asks for the search conditions.
class PQoadosearchcondi final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The dialog that picks a folder from the tree the user may enter.
class PQoadoctree final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Asks before a document is deleted.
class PQoadocumentdelal final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The wait notice on the way to the delete.
class PQoadocumentdelwa final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes one of the author's documents with its attachments.
class PQoadocumentdel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::documents::library
