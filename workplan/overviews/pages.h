// The work-log overviews: the department and all-staff views and their
// search dialog.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::workplan::overviews {

// OA_WorkLogListS.asp: the logs of the viewer's departments or of all staff.
class PQWoroaworkloglis2 final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// Log_Search.asp: the overview's choice of people and dates.
class PQWorlogsearch final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::workplan::overviews
