// The upgrade of the pictures rich texts show, for a database from before
// their uploaders were recorded (schema version 20), and the listing of the
// sample organisation's bodies.
#pragma once

#include <filesystem>

#include "platform/db/db.h"
#include "runtime/setup/namespace.h"

namespace lumora::runtime::setup {

// In the caller's transaction, a few records at a time:
//   - the pictures customers stored (the help desk's content pictures, the
//     portal's panoramas) become uploader records, the requests' and the
//     articles' picture lists rows of the one picture list; the panoramas of
//     staff that fields hold are listed as panoramas;
//   - a picture stored before gets its uploader from its name where one
//     staff account alone could bear it (accountByName);
//   - each own row is judged again: a picture not its record's author's,
//     or whose uploader cannot be told, becomes one the record only shows,
//     and a picture two records had as their own stays the first one's;
//   - the pictures each stored body of every kind shows are listed: the
//     author's own uploads as the record's own, another's where the author
//     could open it when he wrote (no record listed it: every staff member
//     could), never one another record kept to its own readers.
void listStoredPictures(db::Connection& conn);

// In the caller's transaction, a few hundred records at a time: the picture rows of
// every stored record learn whether its page shows each name (the kind's
// body form, then the sanitizer); an own picture it does not show opens to
// its uploader alone, one it only showed and no longer shows leaves its
// list. Recorded uploads that no row lists count as unlisted from now.
void rederiveShownPictures(db::Connection& conn);

// What the repair gave back.
struct PictureRepair {
  long long rows = 0;          // picture rows written or marked shown again
  long long missingFiles = 0;  // of the pictures listed again, those not in the upload folder
};

// In the caller's transaction, a few hundred records at a time, for a
// database the first reading of shown pictures (version 21) read without
// the site's absolute addresses: every stored body is read again and what
// its page shows and its rows lack is listed again, an own row marked
// shown, the author's own upload as the record's own, another's where
// another record lists it (or, recorded to nobody, for a staff author);
// those listed again leave the sweep. Before that, every unlisted upload's
// time starts again now in universal time, and a stored panorama no record
// holds is unlisted.
PictureRepair giveBackShownPictures(db::Connection& conn, const std::filesystem::path& uploadFolder);

// In the caller's transaction, a few hundred files at a time: every editor
// picture in the upload folder that no upload record names gets its
// uploader from its name where one staff account alone could bear it, as
// the files stored before uploaders were recorded, so that work begun
// before the upgrade keeps its pictures.
void recordEarlierUploaders(db::Connection& conn, const std::filesystem::path& uploadFolder);

}  // namespace lumora::runtime::setup
