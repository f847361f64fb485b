// The stored files of internal mail as the /file/ guard sees them: an
// attachment opens to whoever may read a mail that lists it, a picture of
// a mail's body (its own or one it quotes) to the mail's sender and, once
// it is sent, its recipients, a user's own upload folder (fetched mail,
// the send pages' working folders) to that user, and what a fetched mail
// keeps there to its readers.
#pragma once

#include <string_view>

#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"

namespace lumora::messaging::mail {

runtime::FileAnswer userFolderAnswer(runtime::PageContext& ctx, std::string_view storedName);

void registerFileRules(runtime::PageRegistry& pages);

}  // namespace lumora::messaging::mail
