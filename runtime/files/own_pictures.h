// The pictures rich texts show beside their records. The editor's picture
// receivers store each picture under a name made of the time and the
// account, and record who stored it (recordUploader) before the editor
// hears of the name. A save lists in the record's picture rows (OA_Picture,
// OA_PictureFile) the pictures its body shows: its author's own uploads as
// the record's own, freed with it, and any other only where the author may
// open it at the save. The /file/ guard opens a listed picture to the
// record's readers, and one no record lists only to its uploader.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/files/namespace.h"
#include "runtime/files/picture_kinds.h"
#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"

namespace lumora::runtime::files {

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
// upload folder.
void recordUploader(db::Connection& conn, std::string_view storedName, const Uploader& who);

// The uploader recorded for exactly this name; none when no record names it
// (a picture stored before uploaders were recorded is nobody's).
std::optional<Uploader> uploaderOf(db::Connection& conn, std::string_view storedName);

// Whether the uploader is the account of `who`.
bool sameUploader(const Uploader& a, const Uploader& b);

// The uploader a stored pair names: its kind letter ('C' a customer, else
// staff) and its account.
Uploader uploaderFrom(const Value& kind, const Value& account);

// The "*"-list of the names, as OA_Picture keeps one.
std::string starList(const std::vector<std::string>& names);

// Whether a row of OA_PictureFile names exactly this picture (the database
// compares names without letter case; stored names do not).
bool listedAnywhere(db::Connection& conn, std::string_view name);

// Whether a record other than (id, own) lists the picture as its own.
bool ownedElsewhere(db::Connection& conn, std::string_view name, const Value& id, std::string_view own);

// The staff account whose editor picture a name stored before uploaders
// were recorded is, read from the name: fourteen digits of the time, the
// account, and "_N" for a further picture of one second. None when the name
// fits no existing staff account, or could be read as two accounts' ("X_2"
// beside "X") or as a customer's as well.
std::optional<std::string> accountByName(db::Connection& conn, std::string_view storedName);

// The stored names the HTML addresses directly in the upload folder
// ("../file/x.jpg", "/file/x.jpg"), each once, in their order: the one
// reading of upload names from a body.
std::vector<std::string> uploadNamesIn(std::string_view html);

// Lists the editor's pictures that the bodies show for the record `id` of
// the kind, as the signed-in session saves it: each the session uploaded
// and no other record has as its own (or that `posted`, the editor's
// "*"-list of its uploads, names) joins the record's own list; each other
// picture the bodies show is listed as shown while they show it, when the
// session may open it now or the record listed it before. Runs on the
// page's connection, inside the save's transaction.
void listPictures(PageContext& ctx, const Value& id, const PictureSources& sources,
                  const std::vector<std::string_view>& bodies, std::string_view posted = {});

// Removes the record's picture rows and returns its own pictures that no
// other record lists, whose files the caller removes after the commit; one
// that another record shows stays for that record's readers.
std::vector<std::string> dropPictures(db::Connection& conn, const Value& id, const PictureSources& sources);

// The guard's listing of a kind's pictures: the records (`r`) the rows of
// both Sources name by their keys, handing `columns` of `r` to `decide`.
FileListing pictureListing(const PictureKind& kind, std::vector<std::string> columns,
                           std::function<FileAnswer(PageContext&, const std::vector<FileRow>&)> decide);

// The rule of records their owner alone reads (a mail template, a
// signature), for pictureListing: rows of (owner account).
FileAnswer openToOwner(PageContext& ctx, const std::vector<FileRow>& rows);

// The names of the record's picture list, in their order, each once.
std::vector<std::string> listedPictures(db::Connection& conn, const Value& sourceId, std::string_view source);

// Appends the list ("*a.jpg*b.gif") to the picture row of the record
// (SourceID, Source), adding the row when it has none, and its names to
// OA_PictureFile; an empty list changes nothing.
void appendPictures(db::Connection& conn, const Value& sourceId, std::string_view source, const std::string& list);

// Removes the picture row of the record and its OA_PictureFile rows.
void removePictures(db::Connection& conn, const Value& sourceId, std::string_view source);

// Rebuilds OA_PictureFile from every stored list: the upgrade of a
// database that had none.
void rebuildPictureFiles(db::Connection& conn);

}  // namespace lumora::runtime::files
