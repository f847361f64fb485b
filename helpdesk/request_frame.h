// The tabbed frames of one help-desk request (the staff's display frame,
// the handlers' processing frame, the query's display frame, the
// customers' frame): a strip of tabs over one inline frame each, the first
// shown, all loaded with the page. A frame opens only for a session that
// may open the request; anyone else gets an empty response, as an unknown
// number does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/frame/page.h"
#include "runtime/output/record_tabs.h"

namespace lumora::helpdesk {

// page?QANumber=<number URL-encoded><tail>: a help-desk page of the request.
std::string requestAddress(std::string_view page, const Value& number, std::string_view tail = "&none=none");

// Who a frame opens to: whoever may open the request, or only the portal
// customer who entered it (the customers' frame).
enum class FrameReaders { RequestReaders, OwnCustomer };

// Writes the frame of the request with these tabs, or ends the page empty
// when there is no such request or the session may not open it.
void writeRequestFrame(runtime::PageContext& ctx, const Value& number, const std::vector<runtime::RecordTab>& tabs,
                       FrameReaders readers = FrameReaders::RequestReaders);

}  // namespace lumora::helpdesk
