// The page classes of the meeting notices: the editor and its save, the
// organiser's list, the delete and the folder's one-person picker. The
// page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::meetings::notices {

// The notice editor: a new notice, or one of the organiser's own.
class PQMeemeetinginfor final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves the editor's post with its messages, pictures and files.
class PQMeemeetinginfor2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes the ticked meetings of the user with their files and answers.
class PQMeemulmeetingde final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The organiser's own notices with who has read and answered them.
class PQMeeoameetingreg final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The folder's one-person picker.
class PQMeepeopleselect final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::meetings::notices
