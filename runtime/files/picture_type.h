// The picture type of stored bytes, told from their first bytes, and the
// answer of the pages that stream pictures kept in the database.
#pragma once

#include <string_view>

#include "platform/http/server_objects.h"

namespace lumora::runtime::inline files {

// "image/jpeg", "image/png", "image/gif", "image/bmp" or "image/webp" when
// the bytes start as such a file does; "" for anything else.
std::string_view pictureType(std::string_view bytes);

// Answers with stored picture bytes: under their picture type and never
// sniffed; bytes of no known picture go as a download; no bytes at all is
// 404. The caller has cleared the response.
void sendStoredPicture(Response& out, std::string_view bytes);

}  // namespace lumora::runtime::inline files
