// The removal of one staff account with everything the system keeps for it,
// shared by the department delete and the user delete. It works inside the
// caller's transaction and neither removes a file nor ends a session
// itself: what it frees is collected, and the caller lets it go once it has
// committed.
//
//   runtime::FreedUploads freed;
//   {
//     auto tx = ctx.db().begin();
//     runtime::removeAccount(ctx, account, freed);
//     tx.commit();
//   }
//   runtime::deleteFreedUploads(ctx, freed);
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/frame/page.h"
#include "runtime/people/namespace.h"

namespace lumora::runtime::people {

// What a removal has freed: upload-folder entries (stored file names and
// account folders, both relative to the upload folder) and the accounts
// removed, whose staff sessions may not outlive them.
struct FreedUploads {
  std::vector<std::string> files;
  std::vector<std::string> folders;
  std::vector<std::string> accounts;
};

// Whether the account is the built-in administrator "sa" (any letter case),
// which no removal deletes or strips.
bool isBuiltInAdmin(std::string_view account);

// Deletes the account row and the account's data: its forgotten-password
// requests from the staff page, its items in the recipient lists of mails
// (a mail that no remaining recipient still has in the inbox goes whole,
// with its attachments and pictures), its mail templates, its schedule
// entries with their reminder marks, its items on other users' share lists
// and its own reminder marks, the official documents it drafted with their receiving rows,
// those rows' files and the work points, its reader marks on library
// documents, its signature and photo, and its folder in the upload folder.
// Mails it sent and its drafts stay. Answers false, having changed
// nothing, for "sa" or an empty account. A database failure throws; the
// caller's transaction then rolls back.
bool removeAccount(PageContext& ctx, std::string_view account, FreedUploads& freed);

// Removes one mail whole, on the caller's connection: its attachment rows
// and picture rows, then the mail row; the stored names of the attachment
// files and of its own pictures are added to `freed` (the pictures it
// quotes from other mails are theirs).
void removeMail(PageContext& ctx, const Value& mail, FreedUploads& freed);

// Ends the removed accounts' staff sessions (the page's own too), then
// deletes the freed files and folders; call it after the commit, so that a
// removal rolled back ends nothing. Each goes now, or, where the upload
// folder does not answer, once it does (also after a restart): the page
// never waits on it. A file or folder that is missing is skipped; a folder
// that cannot be deleted, or a name that would leave the upload folder, is
// reported and the rest go on.
void deleteFreedUploads(PageContext& ctx, const FreedUploads& freed);

}  // namespace lumora::runtime::people
