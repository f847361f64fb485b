// The page classes of the approval nodes, each under one line saying what
// it is. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::approval::nodes {

// sysadmin/OA_NodeDO.asp: stores one node of a process.
class PQSysoanodedo final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// sysadmin/OA_ProcessNode.asp: the form of a new or an existing node.
class PQSysoaprocessnod final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// sysadmin/OA_NodeDel.asp: deletes the ticked nodes of a process in one transaction.
class PQSysoanodedel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// sysadmin/OA_NodeDuty.asp: the dialog that picks a node's approver positions.
class PQSysoanodeduty final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// sysadmin/OA_NodeEnterCondition.asp: the dialog that composes a node's entry condition.
class PQSysoanodeenterc final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// sysadmin/OA_ProcessNodesDis.asp: the chart of a process, the hub of the node pages.
class PQSysoaprocessnod2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::approval::nodes
