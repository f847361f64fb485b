// The pictures a save's rich texts show, and their rows.
#include "runtime/output/picture_listing.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "runtime/files/file_access.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/own_pictures.h"
#include "runtime/files/upload_calls.h"
#include "runtime/frame/helpers.h"

namespace lumora::runtime::output {
namespace {

// Appends each name once, keeping the order of first sight.
void addOnce(std::vector<std::string>& names, std::unordered_set<std::string>& seen, std::string name) {
  if (seen.insert(name).second) names.push_back(std::move(name));
}

std::vector<std::string> without(const std::vector<std::string>& names, const std::unordered_set<std::string>& gone) {
  std::vector<std::string> out;
  for (const std::string& name : names)
    if (!gone.count(name)) out.push_back(name);
  return out;
}

}  // namespace

std::vector<std::string> picturesShown(std::string_view body, BodyForm form) {
  std::vector<std::string> kept;
  html::SanitizeOptions o;
  o.uploadPictures = &kept;
  if (form == BodyForm::LongText)
    html::sanitize(longText(body), o);
  else
    html::sanitize(body, o);
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (std::string& path : kept)
    if (isEditorPictureName(path)) addOnce(names, seen, std::move(path));
  return names;
}

PictureDraft readPictures(PageContext& ctx, const PictureKind& kind, const std::vector<std::string_view>& bodies,
                          std::string_view posted) {
  PictureDraft draft;
  draft.kind = &kind;
  // A name in another letter case is the file the host serves for it. The
  // look at what lies in the folder is one step; read for a save, it fails
  // past the bound as the save's writes do.
  const std::filesystem::path folder = uploadFolder(ctx);
  std::vector<std::string> sent;
  for (const std::string_view body : bodies)
    for (std::string& name : picturesShown(body, kind.form)) sent.push_back(std::move(name));
  // The editor's list names the uploads of this editing, shown or not, so
  // that a picture taken out again still goes with the record.
  std::vector<std::string> listed;
  for (std::string& name : pictureNames("*" + std::string(posted)))
    if (isEditorPictureName(name)) listed.push_back(std::move(name));
  struct Look {
    std::vector<std::string> shown, stored;
  };
  // No name, no look.
  const Look look = sent.empty() && listed.empty() ? Look{} : uploadStep(folder, UploadCall::Form::Write, [folder, sent = std::move(sent), listed = std::move(listed)] {
    Look out;
    std::vector<std::string> named;
    std::unordered_set<std::string> seen;
    for (const std::string& name : sent) addOnce(out.shown, seen, storedSpelling(folder, name).value_or(name));
    named = out.shown;
    for (const std::string& name : listed) addOnce(named, seen, name);
    // Only stored files can be listed; a name nothing was stored under
    // costs no look-up.
    for (const std::string& name : named)
      if (std::error_code ec; std::filesystem::is_regular_file(folder / name, ec)) out.stored.push_back(name);
    return out;
  });
  const std::vector<std::string>& shown = look.shown;
  const std::vector<std::string>& stored = look.stored;
  draft.shown.insert(shown.begin(), shown.end());
  const std::unordered_set<std::string> isStored(stored.begin(), stored.end());
  for (const std::string& name : shown)
    if (isStored.count(name)) draft.showsStored.push_back(name);
  const std::optional<Uploader> me = sessionUploader(ctx);
  if (!me) return draft;
  const auto uploaders = uploadersOf(ctx.db(), stored);
  for (const std::string& name : stored)
    if (const auto it = uploaders.find(name); it != uploaders.end() && sameUploader(it->second, *me))
      draft.mine.push_back(name);
  // Others' pictures are judged here, a guard decision each, so that a body
  // that shows many of them does not make those decisions in the save's
  // transaction.
  const std::unordered_set<std::string> isMine(draft.mine.begin(), draft.mine.end());
  for (const std::string& name : draft.showsStored)
    if (!isMine.count(name) && mayOpenUpload(ctx, name)) draft.mayShow.insert(name);
  return draft;
}

void listPictures(PageContext& ctx, const Value& id, const PictureDraft& draft) {
  if (!draft.kind) return;
  auto& db = ctx.db();
  const PictureSources& sources = draft.kind->sources;
  const std::vector<std::string> ownBefore = listedPictures(db, id, sources.own);
  const std::vector<std::string> shownBefore = listedPictures(db, id, sources.shown);
  const std::unordered_set<std::string> hadOwn(ownBefore.begin(), ownBefore.end());
  const std::unordered_set<std::string> hadShown(shownBefore.begin(), shownBefore.end());

  // Held before anything is judged: a delete that frees one of these waits,
  // or has freed it already and then it is listed by nobody.
  std::vector<std::string> held = without(draft.mine, hadOwn);
  for (const std::string& name : draft.showsStored)
    if (!hadOwn.count(name)) held.push_back(name);
  held.insert(held.end(), shownBefore.begin(), shownBefore.end());
  holdPictures(db, held);

  // Its uploads of this editing, still recorded as its own and not
  // another record's.
  const std::optional<Uploader> me = sessionUploader(ctx);
  std::vector<std::string> own;
  {
    const std::vector<std::string> claims = without(draft.mine, hadOwn);
    const std::unordered_set<std::string> elsewhere = ownedElsewhere(db, claims, id, sources.own);
    const auto uploaders = uploadersOf(db, claims);
    for (const std::string& name : claims) {
      const auto it = uploaders.find(name);
      if (me && it != uploaders.end() && sameUploader(it->second, *me) && !elsewhere.count(name)) own.push_back(name);
    }
  }
  const std::unordered_set<std::string> isOwn(own.begin(), own.end());
  const std::unordered_set<std::string> mine(draft.mine.begin(), draft.mine.end());
  std::vector<std::string> others;
  for (const std::string& name : draft.showsStored) {
    if (hadOwn.count(name) || isOwn.count(name)) continue;
    // A picture the author cannot open himself is no picture of his to
    // show: naming a guessed name lists nothing. One judged before the
    // transaction opened through a record that lists it; held now, it is
    // still listed unless a delete freed it meanwhile. His own uploads that
    // another record took are judged only here.
    const bool mayShow = hadShown.count(name) ||
                         (mine.count(name) ? me && mayOpenUpload(ctx, name)
                                           : draft.mayShow.count(name) && listedByAnyRecord(ctx, name));
    if (mayShow) others.push_back(name);
  }

  appendPictures(db, id, sources.own, own, draft.shown);
  std::vector<std::string> nowShown, nowHidden;
  for (const auto& row : db.query("SELECT PictureName, Shown FROM OA_PictureFile WHERE SourceID = ? AND Source = ?",
                                  {id, std::string(sources.own)})) {
    const std::string name = row["PictureName"].toText();
    if (isOwn.count(name)) continue;
    const bool shows = draft.shown.count(name) > 0;
    if (shows != (row["Shown"].toText() == "1")) (shows ? nowShown : nowHidden).push_back(name);
  }
  markShown(db, id, sources.own, nowShown, true);
  markShown(db, id, sources.own, nowHidden, false);
  if (others != shownBefore) {
    removePictures(db, id, sources.shown);
    appendPictures(db, id, sources.shown, starList(others));
  }
  std::vector<std::string> listed = own;
  for (const std::string& name : others)
    if (!hadShown.count(name)) listed.push_back(name);
  noteListed(db, listed);
  const std::unordered_set<std::string> stillShown(others.begin(), others.end());
  noteUnlisted(db, without(shownBefore, stillShown), ctx.universalNow());
}

}  // namespace lumora::runtime::output
