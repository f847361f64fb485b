// The upgrade of the pictures rich texts show, for a database from before
// their uploaders were recorded (schema version 20), and the listing of the
// sample organisation's bodies.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "runtime/frame/page_registry.h"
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
//     could), never one another record kept to its own readers, and never
//     a name without a file in the upload folder.
void listStoredPictures(db::Connection& conn, const std::filesystem::path& uploadFolder);

// In the caller's transaction, a few hundred records at a time: the picture rows of
// every stored record learn whether its page shows each name (the kind's
// body form, then the sanitizer); an own picture it does not show opens to
// its uploader alone, one it only showed and no longer shows leaves its
// list. Recorded uploads that no row lists count as unlisted from now.
void rederiveShownPictures(db::Connection& conn);

// The names bodies show that have no file in the upload folder, counted,
// with the first records that show them, each record once however many
// it names.
struct MissingPictures {
  static constexpr std::size_t kFirstRecords = 10;
  struct Record {
    std::string kind;  // the kind's name ("mail")
    long long id = 0;
    long long names = 0;
    std::string first;  // the first of its names
  };
  long long names = 0, records = 0;
  std::vector<Record> first;
  void add(std::string_view kind, long long id, const std::vector<std::string>& missing);
  // A line of the count under `what`, then a line a record; none when no
  // name is missing.
  std::vector<std::string> lines(std::string_view what) const;
};

// What a repair of the picture rows did.
struct PictureRepair {
  long long given = 0;      // picture rows written or marked shown
  long long takenBack = 0;  // rows an earlier repair wrote that no longer stand
  long long kept = 0;       // rows judged again that stand
  long long keptOrphans = 0;  // borrowed rows whose picture's own record has gone, kept
  long long unjudged = 0;   // rows of recorded uploads whose file is missing, left as they are
  MissingPictures recordedMissing;  // an upload record and no file
  MissingPictures unrecorded;       // no file and no upload record
};

// The repair and the mend judge nothing while the upload folder holds none
// of the files the records list (not yet mounted, or another folder in its
// place): every row would be taken for a missing file. Thrown before they
// write anything, with one line that says so and what to do.
class UploadFolderAbsent : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws UploadFolderAbsent when records list pictures and the folder
// holds the file of none of them.
void requireListedFiles(db::Connection& conn, const std::filesystem::path& uploadFolder);

// In the caller's transaction, a few hundred records at a time, for a
// database the first reading of shown pictures (version 21) read without
// the site's absolute addresses: every stored body that names the upload
// folder by a path is read again, and what its page shows and its rows
// lack is listed where its writer could open it (PictureJudge): his own
// upload as the record's own, another's where a record he may read lists
// it, or, for staff, one nobody is recorded to have stored that no record
// lists. Every body is judged by the rows that stand, those given in the
// step included, again and again until a round gives nothing: a forward
// of a forward opens through the row its source was given. A name without
// a file in the upload folder gets no row. Own rows the page shows are
// marked shown; those listed again leave the sweep. Before that, the
// panoramas are listed by the records that hold them. `pages` holds the
// modules' rules of who reads their records. Throws UploadFolderAbsent as
// requireListedFiles does.
PictureRepair giveBackShownPictures(db::Connection& conn, const std::filesystem::path& uploadFolder,
                                    const PageRegistry* pages);

// In the caller's transaction, for a database an earlier form of that
// repair brought to version 23, which listed a body's every shown name that
// another record listed, that no upload record named, or that was its
// author's, whether or not he could open it or a file was there: the rows
// of that shape (a borrowed row of a name the body shows, an own row of a
// name without a file and without an upload record) are taken out and
// judged again as the repair judges, each round counting the rows the
// rounds before gave, until a round gives nothing. A borrowed row a save
// could have given stays: its picture stored before the body was last
// written, and owned by no record since its own went. A row of a recorded
// upload whose file is missing is left as it is: a missing file is no
// judgement. What is taken back starts its time unlisted now; the
// panoramas are listed as the repair lists them. Throws UploadFolderAbsent
// as requireListedFiles does.
PictureRepair mendGivenPictures(db::Connection& conn, const std::filesystem::path& uploadFolder,
                                const PageRegistry* pages);

// In the caller's transaction: every unlisted upload an earlier build
// stamped with its host's local time starts its time again now, in
// universal time. Before any upload is recorded in the transaction.
void restartUnlistedClock(db::Connection& conn);

// In the caller's transaction, a few hundred files at a time: every editor
// picture in the upload folder that no upload record names gets its
// uploader from its name where one staff account alone could bear it, as
// the files stored before uploaders were recorded, so that work begun
// before the upgrade keeps its pictures. The planner's figures of the
// upload records follow the rows it adds.
void recordEarlierUploaders(db::Connection& conn, const std::filesystem::path& uploadFolder);

}  // namespace lumora::runtime::setup
