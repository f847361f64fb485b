// The names at the top of an upload folder that are never uploads: the
// folders QuellinBackUp's restore keeps inside an upload folder that is a
// mount point of its own, so that every rename of the restore stays on
// that file system (its staging and the files it sets aside), and the
// record of the installation whose hosts serve the folder. The hosts serve
// nothing below them, a backup packs nothing of them, a restore brings
// none in and the sweep leaves them alone.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace lumora::sys {

inline constexpr std::string_view kRestoreStagingName = ".restore-staging";
inline constexpr std::string_view kRestoreAsideName = ".restore-aside";
// The upload folder's record of its owner (runtime/setup/store_place.h).
inline constexpr std::string_view kPlaceOwnerName = ".lumora-owner";

// Whether a name at the top of an upload folder is one of them: the
// staging, the aside folder or one of its numbered names (".2", ".3", ...),
// the owner's record or one being written (".<letters>"). Letter case
// aside, as the hosts match addresses.
inline bool isRestoreRoomName(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  if (lower == kRestoreStagingName || lower == kRestoreAsideName || lower == kPlaceOwnerName ||
      lower.starts_with(std::string(kPlaceOwnerName) + "."))
    return true;
  if (lower.size() <= kRestoreAsideName.size() + 1 || !lower.starts_with(std::string(kRestoreAsideName) + ".")) return false;
  return lower.find_first_not_of("0123456789", kRestoreAsideName.size() + 1) == std::string::npos;
}

}  // namespace lumora::sys
