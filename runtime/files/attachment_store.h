// The attachment rows of records and the files they name, for every save
// that keeps attachments beside a record (official documents, meetings,
// the help desk, articles, the knowledge base, mail): the stored rows with
// their delete boxes, the removal of ticked rows, the storing of posted
// files under the next serial number, and the file work around the
// transaction. A save writes each new file, flushed, under a temporary
// name, and a row of OA_FileMove in its own transaction names the file's
// stored name: no file takes a stored name before the commit that lists
// it. The commit's end, or else the next start, renames it into place
// (over the old file of a name given again) and forgets the row. The save
// frees the names of the rows it removed. After the commit the freed files
// go, after a rollback the new ones: a failed save leaves every stored file
// as it was, and a crash at any moment leaves no committed row naming a
// file that is missing and no file under a stored name that no committed
// row names (only a temporary, which the start-up sweep removes).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/files/namespace.h"
#include "runtime/files/upload.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::files {

// A column whose value marks the rows of one kind ("Type" "1").
struct KindMark {
  std::string column;
  std::string value;
  // Whether serial numbers run per value of this column. A column whose
  // kinds share the stored names (the module of a shared table) says no,
  // so that two kinds never number a file alike.
  bool scopesSerial = true;
};

// Where one kind of record keeps its attachment rows. Every name here is
// fixed by the code that sets it up, never taken from a request.
struct AttachmentTable {
  std::string table;        // the attachment rows
  std::string ownerColumn;  // the column holding the owner record's key
  std::vector<KindMark> marks;
  std::string ownerTable;   // the owner record, held while files are numbered
  std::string ownerKey;
  // The stored name of the owner's file `serial`; `extension` as the upload
  // reader reports it (letters and digits, or empty).
  std::function<std::string(long long owner, long long serial, std::string_view extension)> storedName;
  std::string rowKey;            // a key column of the rows themselves, "" when none
  std::size_t titleLength = 0;   // characters a new row's title keeps; 0 keeps it whole
  std::string serialColumn = "SerialNumber";
  std::string nameColumn = "FileName";
  std::string titleColumn = "FileTitle";
};

struct StoredAttachment {
  long long serial = 0;
  std::string fileName;
  std::string title;
  Value rowKey;  // the row's own key when the table names one
};

// The owner's rows of the kind, in ascending serial number.
std::vector<StoredAttachment> storedAttachments(db::Connection& conn, const AttachmentTable& table, long long owner);

// Whether the owner has any row of the kind.
bool hasAttachments(db::Connection& conn, const AttachmentTable& table, long long owner);

enum class FieldIds { Without, Named };

// The delete box of stored row n: the checkbox DelAttach n (value "1"),
// the text "删除附件" n, then each hidden field name + n with its value,
// attribute-encoded, in the order given. With FieldIds::Named each field
// carries its name as its id too.
std::string deleteBox(std::size_t n, std::initializer_list<std::pair<std::string_view, std::string>> hidden,
                      FieldIds ids = FieldIds::Without);

// The posted values a ticked box names, in the order of the post: at each
// text field DelAttach n whose value is "1", the value of `field` + n.
std::vector<Value> tickedValues(const UpLoadClass& up, std::string_view field);
// The same, taking the text field `places` after the box in the post.
std::vector<Value> tickedValuesAfter(const UpLoadClass& up, std::size_t places);

// What a save did to the upload folder, for the work after its commit or
// rollback.
class FileChanges {
 public:
  // A file that waits under a temporary name for the commit, and its row
  // of OA_FileMove.
  struct Move {
    std::string temporary, stored;
    Value journal;
  };
  void move(Move m);
  // A file a removed row named, which goes once the save commits.
  void release(std::string stored);
  const std::vector<Move>& moves() const { return moves_; }
  const std::vector<std::string>& freed() const { return freed_; }

 private:
  std::vector<Move> moves_;
  std::vector<std::string> freed_;
};

// Has the posted file of `field` wait under a temporary name, journaled
// for `storedName`, for the commit, and records it. Needs the save's open
// transaction. False when the reader stored nothing (no file, an empty or
// refused one). A stored name that would leave the upload folder is
// refused with the standard error.
bool placeUpload(PageContext& ctx, UpLoadClass& up, std::string_view field, const std::string& storedName,
                 FileChanges& changes);
// Copies of files already stored that a save takes over (the attachments
// a forwarded mail keeps), written and flushed under temporary names before
// the save's transaction, so that a copy that waits on the upload folder
// holds no database lock or connection; the copies no save took go with
// this, at once where the folder answers, else once it does.
class StagedCopies {
 public:
  explicit StagedCopies(PageContext& ctx);
  ~StagedCopies();
  StagedCopies(const StagedCopies&) = delete;
  StagedCopies& operator=(const StagedCopies&) = delete;
  // Before the transaction: copies `source` (once for each take-over);
  // false when it is no regular file. A folder that does not answer fails
  // in the upload's words for a write that failed, and nothing stays
  // written.
  bool stage(const std::filesystem::path& source);
  // Before the transaction: writes and flushes `bytes` (a file that comes
  // from no stored one, a fetched mail's attachment), to be placed by
  // `label` as a copy is by its source. Fails as stage() does.
  void stageBytes(const std::string& label, std::string_view bytes);
  // Inside the transaction: has a copy of `source` no save took yet wait,
  // journaled for `storedName`, for the commit, and records it; false when
  // there is none. A stored name that would leave the upload folder is
  // refused with the standard error.
  bool place(const std::filesystem::path& source, const std::string& storedName, FileChanges& changes);

 private:
  PageContext& ctx_;
  std::multimap<std::string, std::string> copies_;  // the source's path, a copy's temporary name
  std::set<std::string> taken_;                     // the temporary names a save took
};

// Holds the owner row for the rest of the transaction (the update takes
// its lock), so that saves of one record number their files in turn.
// False when the owner row does not exist.
bool holdOwner(db::Connection& conn, const AttachmentTable& table, long long owner);

// Removes the owner's rows of the kind whose `column` equals one of the
// keys (only keys that are whole numbers count) and frees their files.
// Rows of other owners and kinds are never touched, whatever is posted.
void removeAttachments(PageContext& ctx, const AttachmentTable& table, long long owner, std::string_view column,
                       const std::vector<Value>& keys, FileChanges& changes);

// Stores every posted file field, in the order of the post, under the
// owner's next serial number (taken inside the transaction, with the
// owner row held) and the table's name rule, and adds its row with the
// title AttachTitle + the field's number. A field the reader stores
// nothing for gets no row, and the fields named in `others` (a form's own
// picture field) are left to the page. Needs an open transaction; an owner
// row that is gone fails with the standard error.
void storePostedFiles(PageContext& ctx, UpLoadClass& up, const AttachmentTable& table, long long owner,
                      FileChanges& changes, std::initializer_list<std::string_view> others = {});

// After the commit: puts the waiting files in place (making the folder of
// a stored name named by the record's new key) and forgets their journal
// rows, then removes the freed files (except a name given again).
// A failure is reported under renamefile or deletefile and the others go on.
void commitFiles(PageContext& ctx, const FileChanges& changes);
// After a rollback: removes the new files, at once where the folder
// answers, else once it does; the stored ones stay.
void discardFiles(PageContext& ctx, const FileChanges& changes);

// Thrown inside a save for an outcome the page tells the user in a text.
struct Refusal {
  std::string_view text;
};

// Puts in place the files of saves that committed but stopped before they
// could, from their OA_FileMove rows, and forgets the rows. Names are
// taken below `uploadRoot` only. Returns how many files it put in place.
int completeFileMoves(db::Connection& conn, const std::filesystem::path& uploadRoot);

// The sweep of a start, before anything is served: completeFileMoves, then
// the temporaries no journal row names that were last written before
// `before` go (those of saves a stop cut short). A younger one may belong
// to a save another host sharing the folder is still running.
struct UploadSweep {
  int completed = 0, removed = 0;
};
UploadSweep sweepUploadFolder(db::Connection& conn, const std::filesystem::path& uploadRoot,
                              std::filesystem::file_time_type before);

// The start of a page that saves a posted form with its files: the page's
// includes (the connection's under `connection`), then the post read with
// SavePath `folder` and AutoSave 2, so that only the save stores files.
UpLoadClass readSavePost(PageContext& ctx, std::string_view folder, std::string_view connection = "PQdbconnI_init");

// Writes and flushes the files this thread's save readers (AutoSave 2) will
// keep under temporary names, before the save's transaction: a save that
// begins its own transaction calls it first (commitWhen does).
void stagePostedFiles();

// Runs `save` inside a transaction, which commits when `save` answers true
// and is then followed by commitFiles. When it answers false, or fails, the
// rows roll back, then the files it wrote go; the failure goes on. Answers
// whether it committed.
bool commitWhen(PageContext& ctx, const std::function<bool(FileChanges&)>& save);

// Runs `save` inside a transaction and does the file work of its outcome.
// A Refusal rolls it back, writes the text and ends the page; any other
// failure (the end of the page included) rolls back and goes on to the
// page runner; a commit is followed by commitFiles.
void saveWithFiles(PageContext& ctx, const std::function<void(FileChanges&)>& save);

}  // namespace lumora::runtime::files
