// The page classes of the application types and process sets, each under
// one line saying what it is. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::approval::types {

// sysadmin/OA_ChkProSet.asp: the process sets by application type, a page at a time.
class PQSysoachkproset final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// sysadmin/OA_ChkProcess.asp: the add and edit form of one process set.
class PQSysoachkprocess final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// sysadmin/OA_ChkProcessDo.asp: stores one process set.
class PQSysoachkprocess6 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// sysadmin/OA_ChkProcessDelAlert.asp: asks before a process set is deleted.
class PQSysoachkprocess3 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// sysadmin/OA_ChkProcessDelWait.asp: the wait page on the way to the delete.
class PQSysoachkprocess4 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// sysadmin/OA_ChkProcessDel.asp: deletes a process set with its nodes, form and decisions.
class PQSysoachkprocess2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// sysadmin/OA_ApplyType.asp: lists, adds, renames and deletes application types.
class PQSysoaapplytype final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// sysadmin/OA_ApplyTypeTab.asp: the dialog frame around the application types.
class PQSysoaapplytypet final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// sysadmin/OA_ChkProcessDis.asp: the fixed sample of a document-circulation chart.
class PQSysoachkprocess5 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::approval::types
