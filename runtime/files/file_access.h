// Who may fetch a stored file from /file/: the host's guard asks here with
// the request's session and the stored name. The records that list the
// file decide, by the listings and rules the modules register with their
// pages (PageRegistry::addFileListing, addFileRule): the file opens when one
// of them opens it; the rows of all listings are found in one statement,
// and the kinds whose records show it as a picture are asked in a second,
// one indexed look-up a kind by its readers' rule, however many records
// show it. A file no record shows opens only to the account recorded to
// have stored it (an editor's picture before a save lists it, or one its
// record keeps without showing it, own_pictures.h); any
// other answers as missing, so a file a cut-short save or an older version
// left under a stored name opens to nobody. A change of a record's readers takes
// effect at once: on a server engine every request is decided afresh; on
// the embedded one an answer is kept only while this process has written
// nothing since (and two seconds at most, for writers outside it).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/files/namespace.h"
#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"

namespace lumora::runtime::files {

// The host's guard: whether the request's session (null: none) may fetch
// the stored file `storedName` (the path under the upload folder,
// "/"-separated). The rules run on the installation's database and see a
// copy of the session's sign-in keys, so that none writes into it; a staff
// session counts only while its account is staff (states "1" and "2").
bool mayFetchUpload(Environment& env, const Session* session, std::string_view storedName);

// The same decision for the signed-in session of a page, on its own
// connection (inside its transaction) and afresh: whether a save's author
// may open a picture his text shows.
bool mayOpenUpload(PageContext& ctx, std::string_view storedName);

// Whether any record lists the stored file: a picture row of any kind, shown
// or not, a row of any listing or a rule's record. On the page's connection,
// inside its transaction.
bool listedByAnyRecord(PageContext& ctx, std::string_view storedName);

// Removes the recorded uploads that no record has listed for
// settings.unlistedPictureSeconds before `now` (universal time, as the
// uploads are stamped), their rows and then their files, every one due,
// a few hundred a transaction; each is held as a delete holds the
// pictures it frees, so that a save listing it meanwhile keeps it. Any host
// of an installation may run it. Then the portal's records of what its
// visitors stored that no bound reads any more go. Returns the names removed.
std::vector<std::string> sweepUnlistedPictures(Environment& env, const Date& now);

// Whether the stored name has the form the editor's picture dialog gives:
// fourteen digits of the time, the account (letters, digits, "_" and "-";
// none for a customer of the portal), and a picture extension, directly in
// the upload folder.
bool isEditorPictureName(std::string_view storedName);

// The name the upload folder holds a stored path under, as the host finds
// the file an address names: the exact spelling, else the one that matches
// it in letter case. None when there is no such file.
std::optional<std::string> storedSpelling(const std::filesystem::path& uploads, std::string_view storedPath);

// Whether the guard reads the embedded database (the connection text the
// pages use names it), which answers without waiting on another server.
bool uploadGuardIsQuick(Environment& env);

}  // namespace lumora::runtime::files
