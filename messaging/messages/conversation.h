// The conversation of the signed-in user with one other account, newest
// first, as the one-to-one window and the received-message popup list it;
// listing marks the listed unread messages to the user read.
#pragma once

#include <string>

#include "runtime/frame/page.h"
#include "runtime/messages/short_message.h"

namespace lumora::messaging::messages {

// Whether a side's cleared rows leave its own list (the window) or every
// row is listed (the popup).
enum class Cleared { Hidden, Listed };

// Writes each row's converted content, unread ones in bold, under the
// error handler named `routine`.
void writeConversation(runtime::PageContext& ctx, const std::string& self, const std::string& other,
                       Cleared cleared, std::string_view routine);

// The media rule of this request: the site's own host as the browser named it.
runtime::shortmsg::MediaPolicy mediaPolicy(const runtime::PageContext& ctx);

}  // namespace lumora::messaging::messages
