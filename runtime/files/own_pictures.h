// The pictures rich texts show beside their records. The editor's picture
// receivers store each picture under a name made of the time and the
// account, and record who stored it (recordUploader) before the editor
// hears of the name. A save lists in the record's picture rows (OA_Picture,
// OA_PictureFile; runtime/output/picture_listing.h) the pictures its body
// shows: its author's own uploads as the record's own, freed with it, and
// any other only where the author may open it at the save. The /file/ guard
// opens a picture a record shows to the record's readers, and one no record
// shows only to its uploader. Writers that add or drop a name's rows hold
// the name first (holdPictures), so that a delete that frees a file and a
// save that borrows it never pass each other.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/files/namespace.h"
#include "runtime/files/picture_kinds.h"
#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"

namespace lumora::runtime::files {

// Calls `each` with the names a few hundred at a time, as the values of an
// IN list and its placeholders ("?, ?, ...").
void forBatches(const std::vector<std::string>& names,
                const std::function<void(const std::vector<Value>&, const std::string& marks)>& each);

// "SELECT n.column1 AS Name, <lookups> FROM (VALUES (?), ...) AS n": a row
// for each of n names, `lookups` being scalar sub-queries over n.column1.
// Each is sought by the index of the column it is compared with, one name
// after another, on both engines: no plan takes such a look-up for a scan of
// the table, as a plan of a list of names is taken for one where the
// figures of a table that the same transaction fills lag behind its rows.
std::string perNameSql(std::size_t n, std::string_view lookups);

// Of the names, those a row of OA_PictureFile lists, read in sets.
std::unordered_set<std::string> listedNames(db::Connection& conn, const std::vector<std::string>& names);

// Who stored a picture: a staff account or a customer of the portal, told
// apart, since a customer may bear a staff member's name.
enum class UploaderKind { Staff, Customer };
struct Uploader {
  UploaderKind kind = UploaderKind::Staff;
  std::string account;
};

// The uploader a session stores pictures as: a staff sign-in with an
// account, else a signed-in customer of the portal; none for a visitor.
std::optional<Uploader> sessionUploader(PageContext& ctx);

// Records that `who` stored the picture `storedName`, just created in the
// upload folder, at `at`: from then the sweep counts it unlisted.
void recordUploader(db::Connection& conn, std::string_view storedName, const Uploader& who, const Date& at);

// The uploader recorded for exactly this name; none when no record names it
// (a picture stored before uploaders were recorded is nobody's).
std::optional<Uploader> uploaderOf(db::Connection& conn, std::string_view storedName);

// uploaderOf for many names, read a few hundred at a time: the names that
// have an uploader, with it.
std::unordered_map<std::string, Uploader> uploadersOf(db::Connection& conn, const std::vector<std::string>& names);

// Whether the uploader is the account of `who`.
bool sameUploader(const Uploader& a, const Uploader& b);

// The uploader a stored pair names: its kind letter ('C' a customer, else
// staff) and its account.
Uploader uploaderFrom(const Value& kind, const Value& account);

// The "*"-list of the names, as OA_Picture keeps one.
std::string starList(const std::vector<std::string>& names);

// The names of a stored "*"-list, each once, in order; what stands before
// the first "*" is no picture, nor is a name of more than 255 characters.
std::vector<std::string> pictureNames(std::string_view list);

// Whether a stored name names a file directly in the upload folder.
bool isPlainName(std::string_view name);

// Holds the picture names until the open transaction ends: every writer
// that adds or removes a name's rows, or its file, holds it first.
void holdPictures(db::Connection& conn, const std::vector<std::string>& names);

// Whether a row of OA_PictureFile names exactly this picture (the database
// compares names without letter case; stored names do not).
bool listedAnywhere(db::Connection& conn, std::string_view name);

// Of the names, those a record other than (id, own) lists as its own.
std::unordered_set<std::string> ownedElsewhere(db::Connection& conn, const std::vector<std::string>& names,
                                               const Value& id, std::string_view own);

// The staff account whose editor picture a name stored before uploaders
// were recorded is, read from the name: fourteen digits of the time, the
// account, and "_N" for a further picture of one second. None when the name
// fits no existing staff account, or could be read as two accounts' ("X_2"
// beside "X") or as a customer's as well.
std::optional<std::string> accountByName(db::Connection& conn, std::string_view storedName);

// accountByName for many names, the accounts read a few hundred at a time:
// the names whose account can be told, with it.
std::unordered_map<std::string, std::string> accountsByName(db::Connection& conn, const std::vector<std::string>& names);

// Removes the record's picture rows and returns the pictures whose files
// the caller removes after the commit: its own that no other record lists,
// and those it showed whose owning record has gone (recorded uploads that
// nothing lists now). One that another record shows stays for that
// record's readers. Inside the delete's transaction, on the page's
// connection.
std::vector<std::string> dropPictures(PageContext& ctx, const Value& id, const PictureSources& sources);

// The guard's listing of a kind's pictures: the records (`r`) that the
// rows of both Sources name by their keys and that show the picture, read
// by the session when `readers` says so.
FileListing pictureListing(const PictureKind& kind, std::function<PictureReaders(PageContext&)> readers);

// The rule of records their owner alone reads (a mail template, a
// signature): the signed-in staff account in the record's `column`.
PictureReaders readByOwner(PageContext& ctx, std::string_view column);

// The names of the record's picture list, in their order, each once.
std::vector<std::string> listedPictures(db::Connection& conn, const Value& sourceId, std::string_view source);

// Appends the list ("*a.jpg*b.gif") to the picture row of the record
// (SourceID, Source), adding the row when it has none, and the names it did
// not list yet to OA_PictureFile, as shown; an empty list changes nothing.
void appendPictures(db::Connection& conn, const Value& sourceId, std::string_view source, const std::string& list);

// The same for names of a record's own list, each shown when `shown` holds
// it and kept unshown otherwise.
void appendPictures(db::Connection& conn, const Value& sourceId, std::string_view source,
                    const std::vector<std::string>& names, const std::unordered_set<std::string>& shown);

// Marks the rows of the record's names shown or not.
void markShown(db::Connection& conn, const Value& sourceId, std::string_view source,
               const std::vector<std::string>& names, bool shown);

// Removes the picture row of the record and its OA_PictureFile rows.
void removePictures(db::Connection& conn, const Value& sourceId, std::string_view source);

// The recorded uploads among the names are listed: the sweep leaves them.
void noteListed(db::Connection& conn, const std::vector<std::string>& names);

// Of the names, the recorded uploads that no row of OA_PictureFile lists
// any more count as unlisted from `at`, for the sweep.
void noteUnlisted(db::Connection& conn, const std::vector<std::string>& names, const Date& at);

// Rebuilds OA_PictureFile from every stored list: the upgrade of a
// database that had none.
void rebuildPictureFiles(db::Connection& conn);

}  // namespace lumora::runtime::files
