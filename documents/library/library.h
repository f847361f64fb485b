// What the pages of the document library share: the per-folder rights of
// the signed-in user, the walk up a folder's ancestors, the folders below
// one, the reader list, the attachment rows and their stored files, and
// the client scripts several pages write.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"

namespace lumora::documents::library {

// The signed-in user's rights on folders, each asked of the positions once
// per request: CHKDOS + key (see the documents), CHKDOP + key (publish).
class FolderRights {
 public:
  explicit FolderRights(runtime::PageContext& ctx) : ctx_(ctx) {}
  bool maySee(long long folder);
  bool mayPublish(long long folder);
  // Either right: the folder is offered in the lists and the picker.
  bool mayEnter(long long folder) { return mayPublish(folder) || maySee(folder); }

 private:
  bool holds(std::string_view family, long long folder);
  runtime::PageContext& ctx_;
  std::map<std::string, bool> known_;
};

// One folder on the way up from a folder to the top of the catalogue.
struct FolderStep {
  long long id = 0;
  long long parent = 0;
  std::string name;
};

// The folder and its ancestors, the folder first. The walk stops at a key
// of 0 or below, at a folder that does not exist, and at a folder met
// before, so a loop in the stored parents ends it.
std::vector<FolderStep> ancestry(runtime::PageContext& ctx, long long folder);

// The folder and every folder below it, depth first, each parent before its
// children; a loop is not followed.
std::vector<long long> folderAndBelow(runtime::PageContext& ctx, long long folder);

// The folder's name, or nullopt when no folder has that key.
std::optional<std::string> folderName(runtime::PageContext& ctx, long long folder);

// Whether the reader list holds the account between two stars, letter case
// counting ("*ab*abc*" holds both ab and abc; "*abc*" not ab).
bool hasRead(std::string_view readers, std::string_view account);

// Adds the account to the document's reader list once. The update names
// the list it read, so two readers at the same moment are both kept.
void recordReader(runtime::PageContext& ctx, long long document, const std::string& account);

// Whether the number names an official document the signed-in user
// drafted: only its author files it into the library.
bool isOwnOfficialDocument(runtime::PageContext& ctx, const Value& odNumber);

// A document as the library pages read it.
struct Document {
  long long id = 0;
  long long folder = 0;
  std::string author, number, subject, content, source;
  Value updated;
};
std::optional<Document> readDocument(runtime::PageContext& ctx, long long id);

// Whether the signed-in user may read the document: CHKDOS of its folder.
bool mayRead(runtime::PageContext& ctx, const Document& doc);

// The /file/ guard's listing of the documents' attachments: open to
// whoever may read a document that lists the file.
void registerFileListing(runtime::PageRegistry& pages);

// One attachment row.
struct Attachment {
  long long serial = 0;
  std::string fileName, title;
};
// The document's attachments by serial number.
std::vector<Attachment> attachments(runtime::PageContext& ctx, long long document);

// The stored name of a new attachment: the document key, "-", the serial
// number, "-", a random part no one can guess, and "." with the sent
// extension when it is a plain one (letters and digits, at most 10).
std::string storedAttachmentName(long long document, long long serial, std::string_view extension);

// Deletes files of the upload folder by stored name; a missing file is
// passed over, a failure reported under "deletefile".
void removeStoredFiles(runtime::PageContext& ctx, const std::vector<std::string>& names);

// The address that hands one attachment to a reader of the document.
std::string attachmentAddress(long long document, long long serial);

// The script of OpenDocDetail(url): every document opens in the one
// window newWin.
extern const std::string_view kOpenDocDetailScript;
// The script of openWin(url): an attachment in a new window.
extern const std::string_view kOpenWinScript;
// The script of searchDoc(): asks for the conditions in the search
// dialog and posts them with form1.
extern const std::string_view kSearchDocScript;

// The hidden form the search dialog's answer is posted with.
void writeSearchForm(runtime::PageContext& ctx, const std::string& folderText);

}  // namespace lumora::documents::library
