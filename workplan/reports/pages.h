// The work reports: the report form and its save, the display, the search
// with its condition dialog, and the three-step delete.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::workplan::reports {

// OA_ProjectInfor.asp: a new report on a plan, or a change of the user's own.
class PQWoroaprojectinf final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// OA_ProjectInforDo.asp: stores the report form with its attachments.
class PQWoroaprojectinf2 final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// OA_ProDisplay.asp: one report read-only, for holders of its plan's view right.
class PQWoroaprodisplay final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// OA_ProSearch.asp: the reports of a plan node and all plans below it.
class PQWoroaprosearch final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// OA_DoSearchcondition.asp: the search's condition dialog.
class PQWoroadosearchco final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// PeopleSelect.asp: the dialog's publisher picker.
class PQWorpeopleselect final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// OA_ProjectDelAlert.asp: asks before a report is deleted.
class PQWoroaprojectdel2 final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// OA_ProjectDelWait.asp: the wait notice before the delete.
class PQWoroaprojectdel3 final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// OA_ProjectDel.asp: deletes the author's report with its attachments.
class PQWoroaprojectdel final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::workplan::reports
