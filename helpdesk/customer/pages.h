// The page classes of the help desk's customer pages, each under one line
// saying what it is. The page table is pages.cpp.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::helpdesk::customer {

// The signed-in customer's request form, new or his own (HomeQA_Manage.asp).
class PQHelhomeqamanage final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Saves the customer's request form and hands it to the flow start.
class PQHelhomeqamanage3 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The two-tab frame of one of his requests: its history and the request.
class PQHelhomeqadispla final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The processing history of one of his requests (HomeQA_FeedDis.asp).
class PQHelhomeqafeeddi final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Deletes one request with all that hangs on it (HomeQA_ManageDel.asp).
class PQHelhomeqamanage2 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The same delete as the own list and the waiting list link it (QA_ManageDel.asp).
class PQHelqamanagedel final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// Gives a customer's stored request the default flow and starts it.
class PQHelhomeqamanage5 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The signed-in customer's own requests with their state (HomeQA_ManageList.asp).
class PQHelhomeqamanage4 final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

// The flow of one of the customer's own requests (HomeQA_SequenceDis.asp).
class PQHelhomeqasequen final : public runtime::Page {
 public: void I_init(runtime::PageContext& ctx) override;
};

}  // namespace lumora::helpdesk::customer
