// The work plans: the plan tree with its wait page, the plan form and its
// save, the three-step plan delete, and the per-plan access rights.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::workplan::plans {

// CatlogListWait.asp: the wait text while the plan tree loads.
class PQWorcatloglistwa final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// CatlogList.asp: the plans the user may maintain, as a tree with its links.
class PQWorcatloglist final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// CatLog.asp: the form of a new top plan, a new sub-plan or an edit.
class PQWorkplancatlog final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// CatlogDo.asp: saves the plan form with its attachments.
class PQWorcatlogdo final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// DelCatlog.asp: asks before a plan is deleted with everything below it.
class PQWordelcatlog final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// DelCatlogWait.asp: sends the plan key on to the delete.
class PQWordelcatlogwai final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// CatlogDel.asp: deletes the plan, its sub-plans, reports, files and tokens.
class PQWorcatlogdel final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// RoleList.asp: every position's maintain and view boxes for one plan.
class PQWorrolelist final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

// RoleListDo.asp: writes one plan's tokens into the positions' lists.
class PQWorrolelistdo final : public runtime::Page {
 public:
  void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::workplan::plans
