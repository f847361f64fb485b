// The help desk's picture receiver, which the customers' request page
// embeds as the staff's do: the editor's receiver records the uploader,
// staff or customer, so that a customer's editor shows his pictures before
// his request is saved; the request's save lists them (request_form).
#pragma once

#include "runtime/output/editor/pages.h"

namespace lumora::helpdesk::customer {

// HelpDesk/upfile.asp: the editor's picture receiver of the help desk,
// which staff and signed-in customers use.
class PQHelpdeskupfile final : public runtime::editor::UpfilePage {
 public:
  PQHelpdeskupfile()
      : UpfilePage(runtime::editor::Folder::Module, runtime::editor::Uploaders::StaffAndCustomers) {}
};

}  // namespace lumora::helpdesk::customer
