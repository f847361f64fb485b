// Whether the writers of stored bodies could open the pictures the bodies
// show, as a save judges its author today: the upgrade's repair of the
// pictures and its mend of what an earlier repair listed ask here, a batch
// of bodies at a time. The answers come from look-ups in sets by the rules
// the modules register for the /file/ guard, each writer's rule asked once
// for all the names he shows, never from a guard decision per picture.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/files/own_pictures.h"
#include "runtime/files/picture_kinds.h"
#include "runtime/frame/page_registry.h"
#include "runtime/setup/namespace.h"

namespace lumora::runtime::setup {

// One stored body and the pictures it shows but does not list.
struct BodyPictures {
  const PictureKind* kind = nullptr;
  Value id;
  std::optional<Uploader> author;  // none when the kind keeps none
  std::vector<std::string> names;
};

// What the body may list of its names, and those it names without a file.
struct PictureVerdict {
  std::vector<std::string> own;              // the author's uploads that no other record has as its own
  std::vector<std::string> shown;            // pictures the author could open
  std::vector<std::string> recordedMissing;  // an upload record and no file
  std::vector<std::string> unknown;          // no file and no upload record
};

class PictureJudge {
 public:
  // `pages` holds the modules' rules; without it no record counts as
  // readable, and only the authors' own uploads and pictures nobody stored
  // are judged. Without an upload folder no picture has a file.
  PictureJudge(db::Connection& conn, std::filesystem::path uploadFolder, const PageRegistry* pages);
  ~PictureJudge();
  PictureJudge(const PictureJudge&) = delete;
  PictureJudge& operator=(const PictureJudge&) = delete;

  // The verdicts of the bodies, in their order, by the database as it
  // stands; a picture given to one body as its own is no later body's own.
  // A picture judged is listed by the body, when it is:
  //   - its author's own upload;
  //   - one a record the author may read shows, or another listing of the
  //     modules (an attachment, a panorama) that opens to him lists;
  //   - for an author who is staff, one no upload record names and no
  //     record lists (stored before uploaders were recorded, it opened to
  //     every staff member).
  // Only a file of the upload folder is judged at all.
  std::vector<PictureVerdict> judge(const std::vector<BodyPictures>& bodies);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumora::runtime::setup
