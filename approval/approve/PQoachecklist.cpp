// The three approvers' lists: application forms, vehicles, meeting rooms.
#include "approval/approve/approval_list.h"
#include "approval/approve/pages.h"

namespace lumora::approval::approve {

void PQoachecklist::I_init(runtime::PageContext& ctx) {
  approve::writeApprovalList(ctx, {0, "CHKAPP02", "办公审批列表", "height=\"23\" bgcolor=\"#e1e1e1\""});
}

void PQoachecklistcar::I_init(runtime::PageContext& ctx) {
  approve::writeApprovalList(ctx, {-1, "CHKCAR05", "用车申请审批列表", "height=\"21\" bgcolor=\"#E1E1E1\""});
}

void PQoachecklistmeet::I_init(runtime::PageContext& ctx) {
  approve::writeApprovalList(ctx, {-2, "CHKHYS03", "会议室使用审批", "height=\"21\" bgcolor=\"#E1E1E1\""});
}

}  // namespace lumora::approval::approve
