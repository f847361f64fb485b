// The progress of the work plans: the progress list of one level of the
// plan tree, and the pop-up pages of the state actions.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::workplan::progress {

// OA_ProjectList.asp: the plan path, the sub-plans with state and bars, the reports.
class PQWoroaprojectlis final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// OA_ApplyFrm.asp: the pop-up frameset of every state action.
class PQWoroaapplyfrm final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// OA_Apply.asp: completion application, its withdrawal, approval and its withdrawal.
class PQWoroaapply final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// OA_Stop.asp: stops a running plan or resumes a stopped one.
class PQWorkplanoastop final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::workplan::progress
