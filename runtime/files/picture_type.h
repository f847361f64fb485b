// The picture type of stored bytes, told from their first bytes, for the
// pages that stream pictures kept in the database.
#pragma once

#include <string_view>

namespace lumora::runtime::inline files {

// "image/jpeg", "image/png", "image/gif", "image/bmp" or "image/webp" when
// the bytes start as such a file does; "" for anything else.
std::string_view pictureType(std::string_view bytes);

}  // namespace lumora::runtime::inline files
