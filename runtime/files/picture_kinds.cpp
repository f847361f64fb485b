// The catalogue of the kinds of record that show the editor's pictures.
#include "runtime/files/picture_kinds.h"

#include <algorithm>

namespace lumora::runtime::files {

// Gathers the picture kinds declared in the header into one table, which is handed out whole as a
// span or searched for a kind's own Source.
std::span<const PictureKind> pictureKinds() {
  // Static storage keeps the returned span valid after the call.
  static constexpr PictureKind kinds[] = {
      kMailPictures,       kMeetingPictures,  kKnowledgePictures,  kRequestPictures,          kRequestRecordPictures,
      kArticlePictures,    kPlanPictures,     kReportPictures,     kDocumentPictures,         kRevisionPictures,
      kLibraryPictures,    kDocumentTemplatePictures, kMailTemplatePictures, kSignaturePictures, kForumPictures};
  return kinds;
}

bool isOwnSource(std::string_view source) {
  const auto kinds = pictureKinds();
  // Whole strings are compared: "WP" matches, "WPQ" does not.
  return std::any_of(kinds.begin(), kinds.end(), [&](const PictureKind& k) { return k.sources.own == source; });
}

}  // namespace lumora::runtime::files
