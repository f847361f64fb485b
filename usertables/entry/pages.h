// The page classes of the user-defined record entry, each under one line
// saying what it is. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"
#include "runtime/output/editor/pages.h"

namespace lumora::usertables::entry {

// Usr_NewRow.asp: the entry and edit form of one record of any engine table.
class PQusrnewrow final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Usr_NewRowMain.asp: the pop-up frameset around the record form.
class PQusrnewrowmain final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Usr_NewRowDo.asp: saves the record form, and starts an application's
// approval at its entry node.
class PQusrnewrowdo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// TWup.asp: the picture dialog of a panorama field, for staff and signed-in
// customers; a customer's picture is recorded with him.
class PQtwup final : public runtime::editor::PanoramaUploadPage {};

// The /file/ guard's listing of the customers' panoramas.
void registerPanoramaPictures(runtime::PageRegistry& pages);

}  // namespace lumora::usertables::entry
