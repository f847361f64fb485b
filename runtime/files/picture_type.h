// The picture type of stored bytes, told from their first bytes, and the
// answer of the pages that stream pictures kept in the database.
#pragma once

#include <string_view>

#include "platform/http/server_objects.h"
#include "runtime/files/namespace.h"

namespace lumora::runtime::files {

// "image/jpeg", "image/png", "image/gif", "image/bmp" or "image/webp" when
// the bytes start as such a file does; "" for anything else.
std::string_view pictureType(std::string_view bytes);

// Where a picture page answers otherwise than stored files are served.
struct PictureAnswer {
  // A known picture goes under its own type, or under "image/*".
  bool ownType = true;
  // Bytes of no known picture: a download, 404 as no bytes, or sent as a
  // picture is (under "image/*" then).
  enum class Other { Download, Missing, AsPicture };
  Other other = Other::Download;
};

// Answers with stored picture bytes, never sniffed: a known picture under
// its type; bytes of no known picture as a download; no bytes at all 404.
// The caller has cleared the response.
void sendStoredPicture(Response& out, std::string_view bytes, PictureAnswer how = {});

}  // namespace lumora::runtime::files
