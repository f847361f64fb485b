// The protected form of external mail passwords: enciphered with the
// installation's machine key in the registry store, since the plain
// password must be presented to the mail servers. Used by the account save
// and by the pages that log in to a POP3 or SMTP server.
#pragma once

#include <string>
#include <string_view>

#include "runtime/frame/page.h"
#include "runtime/messages/namespace.h"

namespace lumora::runtime::messages {

// The stored form of a mail password; the empty text stays empty.
std::string protectMailPassword(const PageContext& ctx, std::string_view plain);

// The plain password of a stored value; a value stored before protection
// began comes back unchanged. Throws when a protected value does not open.
std::string openMailPassword(const PageContext& ctx, std::string_view stored);

}  // namespace lumora::runtime::messages
