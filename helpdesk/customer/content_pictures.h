// The pictures a customer of the portal puts into a request's content
// through the help desk's editor: recorded with their uploader when they
// are stored, so that his editor shows them before the request is saved;
// tied to the request by its save, so that they open to whoever may open
// the request; and the /file/ guard's listing of both.
#pragma once

#include <string>
#include <string_view>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/frame/page_registry.h"
#include "runtime/output/editor/pages.h"

namespace lumora::helpdesk::customer {

// HelpDesk/upfile.asp: the editor's picture receiver of the help desk,
// which staff and signed-in customers use; a customer's picture is
// recorded with him.
class PQHelpdeskupfile final : public runtime::editor::UpfilePage {
 public:
  PQHelpdeskupfile()
      : UpfilePage(runtime::editor::Folder::Module, runtime::editor::Uploaders::StaffAndCustomers) {}

 protected:
  void pictureStored(runtime::PageContext& ctx, const std::string& storedName) override;
};

// Ties the customer's untied pictures that `content` shows to the request.
void tieContentPictures(db::Connection& db, const Value& request, std::string_view customer,
                        std::string_view content);

// The guard's listing of the recorded pictures.
void registerContentPictures(runtime::PageRegistry& pages);

}  // namespace lumora::helpdesk::customer
