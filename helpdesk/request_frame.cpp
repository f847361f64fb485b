// The tabbed frames of one help-desk request.
#include "helpdesk/request_frame.h"

#include "helpdesk/request_access.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk {

std::string requestAddress(std::string_view page, const Value& number, std::string_view tail) {
  return std::string(page) + "?QANumber=" + url::param(number) + std::string(tail);
}

void writeRequestFrame(runtime::PageContext& ctx, const Value& number, const std::vector<runtime::RecordTab>& tabs,
                       FrameReaders readers) {
  const bool open = readers == FrameReaders::OwnCustomer ? customerOwnsRequest(ctx, number) : mayOpenRequest(ctx, number);
  if (!open) runtime::endPage();
  // A body shown with an empty display keeps the layout of a table body.
  runtime::writeRecordTabs(ctx, tabs, {.assets = "../", .shown = ""});
}

}  // namespace lumora::helpdesk
