// The pictures a rich text lists beside its record: the editor's picture
// upload stores each under a name made of the time and the account, and
// the saves of mail, meeting notices and minutes keep the posted list of
// those names in the record's picture row of OA_Picture. The upload guard
// opens a listed file to the record's readers, so a save keeps only the
// names this account stored. A mail also lists, under a source of its own,
// the pictures it quotes from another mail, whose files are not its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/files/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::files {

// A picture the editor stored for this account: fourteen digits, the
// account, then "." or "_" (a second picture of the same second).
bool isOwnPicture(std::string_view name, std::string_view account);

// The names of a posted list ("*a.jpg*b.gif") that the signed-in account
// stored and that exist in the upload folder, in their order, each after
// "*"; "" when none is left.
std::string ownPictures(PageContext& ctx, std::string_view posted);

// The stored names the HTML addresses directly in the upload folder
// ("../file/x.jpg", "/file/x.jpg"), each once, in their order.
std::vector<std::string> uploadNamesIn(std::string_view html);

// The names of the record's picture list, in their order, each once.
std::vector<std::string> listedPictures(db::Connection& conn, const Value& sourceId, std::string_view source);

// Appends the list to the picture row of the record (SourceID, Source),
// adding the row when it has none, and its names to OA_PictureFile; an
// empty list changes nothing.
void appendPictures(db::Connection& conn, const Value& sourceId, std::string_view source, const std::string& list);

// Removes the picture row of the record and its OA_PictureFile rows.
void removePictures(db::Connection& conn, const Value& sourceId, std::string_view source);

// Rebuilds OA_PictureFile from every stored list: the upgrade of a
// database that had none.
void rebuildPictureFiles(db::Connection& conn);

}  // namespace lumora::runtime::files
