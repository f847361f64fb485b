// The application approval pages (QuellinSystemTwo): the approver's form,
// the decision save that routes an application, the approval trace, the
// approval frame, the approvers' lists and the application-type dialog.
#pragma once

#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"

namespace lumora::approval::approve {

// OA_CheckDo.asp: stores a decision and routes the application.
class PQoacheckdo final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };
// OA_Check.asp: the approver's decision form.
class PQoacheck final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OA_CheckDis.asp: the approval trace of one application.
class PQoacheckdis final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };
// OA_CheckMain.asp: the approval frame of one application.
class PQoacheckmain final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };
// OA_ApplyDlg.asp: the application-type dialog.
class PQoaapplydlg final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

// OA_CheckList.asp, OA_ChecklistCAR.asp, OA_ChecklistMeeting.asp: the
// approvers' lists of forms, vehicles and meeting rooms.
class PQoachecklist final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };
class PQoachecklistcar final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };
class PQoachecklistmeet final : public runtime::Page { public: void I_init(runtime::PageContext& ctx) override; };

}  // namespace lumora::approval::approve

namespace lumora::approval::approve {
void registerSystemTwo(runtime::PageRegistry& pages);
}  // namespace lumora::approval::approve
