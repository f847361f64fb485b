// The streaming of a user's picture kept in the database, shared by the
// photo page and the signature page.
#pragma once

#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::core::users {

// Answers with the picture of the request's account from the table's
// column, under its detected picture type and never sniffed; bytes that
// are no known picture go as a download. An account without a picture
// answers 404.
void streamUserPicture(runtime::PageContext& ctx, std::string_view table, std::string_view column);

}  // namespace lumora::core::users
