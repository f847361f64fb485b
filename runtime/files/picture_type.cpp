// Picture types by their file signatures.
#include "runtime/files/picture_type.h"

#include <string>

namespace lumora::runtime::files {

// Tells a picture's type from its leading bytes and streams stored bytes under a content type or
// status chosen from that result and the caller's options.
std::string_view pictureType(std::string_view b) {
  auto starts = [&](std::string_view sig, std::size_t at = 0) {
    // The size test goes first because substr throws past the end: "RIFF" alone fails the WEBP
    // test, as 4 < 8 + 4.
    return b.size() >= at + sig.size() && b.substr(at, sig.size()) == sig;
  };
  if (starts("\xFF\xD8\xFF")) return "image/jpeg";
  if (starts("\x89PNG\r\n\x1A\n")) return "image/png";
  if (starts("GIF87a") || starts("GIF89a")) return "image/gif";
  if (starts("BM") && b.size() > 14) return "image/bmp";
  if (starts("RIFF") && starts("WEBP", 8)) return "image/webp";
  return "";
}

void sendStoredPicture(Response& out, std::string_view bytes, PictureAnswer how) {
  out.addHeader("X-Content-Type-Options", "nosniff");
  const std::string_view type = pictureType(bytes);
  const bool picture = !type.empty() || how.other == PictureAnswer::Other::AsPicture;
  // Empty bytes give 404 even under AsPicture.
  if (bytes.empty() || (!picture && how.other == PictureAnswer::Other::Missing)) {
    out.setStatus(404);
    return;
  }
  if (!picture) {
    out.setContentType("application/octet-stream");
    out.addHeader("Content-Disposition", "attachment");
  } else {
    out.setContentType(how.ownType && !type.empty() ? std::string(type) : "image/*");
  }
  out.binaryWrite(bytes);
}

}  // namespace lumora::runtime::files
