// Rights, folder walks, reader list and attachments of the document library.
#include "documents/library/library.h"

#include <cctype>
#include <random>
#include <set>

#include "runtime/access/accounts.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/own_pictures.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/tree_walk.h"

namespace lumora::documents::library {

// Answers who may see or publish in a folder, walks the folder tree, keeps the list of a
// document's readers and names, lists and deletes attachment files. Each right is a code made of a
// family and a folder key. FolderRights keeps both yes and no answers under the full code, so a
// right changed during the request is not noticed by the same object; mayRead builds the same
// CHKDOS code but asks haspower each time. A blank folder counts as 0 throughout, in the C++
// checks as in the SQL for pictures.
bool FolderRights::holds(std::string_view family, long long folder) {
  std::string code = std::string(family) + std::to_string(folder);
  const auto it = known_.find(code);
  if (it != known_.end()) return it->second;
  const bool granted = runtime::haspower(ctx_, code);
  known_.emplace(std::move(code), granted);
  return granted;
}

// Folder 12 asks for CHKDOS12 here and for CHKDOP12 in mayPublish, so the two answers are
// remembered apart.
bool FolderRights::maySee(long long folder) { return holds("CHKDOS", folder); }
bool FolderRights::mayPublish(long long folder) { return holds("CHKDOP", folder); }

std::vector<FolderStep> ancestry(runtime::PageContext& ctx, long long folder) {
  std::vector<FolderStep> steps;
  std::set<long long> seen;
  // insert reports false for a key already met, which ends a loop: with 7 under 3 and 3 under 7
  // the steps are 7 and 3, and the second 7 is not read.
  for (long long key = folder; key > 0 && seen.insert(key).second;) {
    const db::Recordset rs =
        ctx.db().query("SELECT ParentID, CatName FROM ZQ_Catalog WHERE ZQID = ?", {key});
    // The last step may still name this missing folder as its parent, so a parent in the result is
    // no proof that the folder exists.
    if (rs.eof()) break;
    // A blank parent counts as 0, the top, and ends the walk.
    const long long parent = rs["ParentID"].isBlank() ? 0 : rs["ParentID"].toInt64();
    steps.push_back({key, parent, rs["CatName"].toText()});
    key = parent;
  }
  return steps;
}

// Uses the same order among siblings as the folder rows of the list page, OrderNumber and then the
// key.
std::vector<long long> folderAndBelow(runtime::PageContext& ctx, long long folder) {
  return runtime::subTree(ctx, "SELECT ZQID FROM ZQ_Catalog WHERE ParentID = ? ORDER BY OrderNumber, ZQID",
                          folder);
}

// A stored folder with a blank name gives an empty string, not nullopt, so callers can tell it
// from a missing one.
std::optional<std::string> folderName(runtime::PageContext& ctx, long long folder) {
  const db::Recordset rs = ctx.db().query("SELECT CatName FROM ZQ_Catalog WHERE ZQID = ?", {folder});
  if (rs.eof()) return std::nullopt;
  return rs["CatName"].toText();
}

bool hasRead(std::string_view readers, std::string_view account) {
  if (readers.empty()) return false;
  // Neighbours in the list share one star, and the search needs a star on both sides to match a
  // whole account. An account must not contain a star itself: "a*b" would be found in "*a*b*".
  const std::string marked = "*" + std::string(account) + "*";
  return readers.find(marked) != std::string_view::npos;
}

void recordReader(runtime::PageContext& ctx, long long document, const std::string& account) {
  // Another reader may write between the read and the update; the update
  // then finds a different list and the next round reads it again.
  for (int round = 0; round < 20; ++round) {
    const db::Recordset rs = ctx.db().query("SELECT LookedUser FROM OA_Document WHERE OAID = ?", {document});
    // The document is gone, perhaps since the last round, and there is nothing to record.
    if (rs.eof()) return;
    const Value list = rs["LookedUser"];
    const std::string text = list.isBlank() ? std::string() : list.toText();
    if (hasRead(text, account)) return;
    // The list already ends in a star, so only the account and a closing star are added: "*ab*"
    // and abc give "*ab*abc*".
    const std::string next = text.empty() ? "*" + account + "*" : text + account + "*";
    // In SQL a comparison with NULL is never true, so a null list needs its own statement with IS
    // NULL; an empty but non-null list takes the other one.
    const long long changed =
        list.isNull() ? ctx.db().execute("UPDATE OA_Document SET LookedUser = ? WHERE OAID = ? AND LookedUser IS NULL",
                                         {next, document})
                      : ctx.db().execute("UPDATE OA_Document SET LookedUser = ? WHERE OAID = ? AND LookedUser = ?",
                                         {next, document, list.toText()});
    if (changed > 0) return;
  }
  // Reached after 20 rounds without a changed row; callers must expect the exception.
  throw db::DbError(db::kProviderError, "The reader list kept changing");
}

bool isOwnOfficialDocument(runtime::PageContext& ctx, const Value& odNumber) {
  // A blank number is turned away before the query, so it cannot match a row whose own number is
  // blank.
  if (odNumber.toText().empty()) return false;
  const db::Recordset doc = ctx.db().query("SELECT Author FROM OD_Manage WHERE ODNumber = ?", {odNumber});
  return !doc.eof() && runtime::isSessionAccount(ctx, doc["Author"].toText());
}

std::optional<Document> readDocument(runtime::PageContext& ctx, long long id) {
  const db::Recordset rs = ctx.db().query(
      "SELECT OAID, CatNumber, UserName, DocNumber, DocSubject, DocContent, DocSource, UpdateDate"
      " FROM OA_Document WHERE OAID = ?",
      {id});
  if (rs.eof()) return std::nullopt;
  Document d;
  d.id = rs["OAID"].toInt64();
  // A document without a folder is judged by the right CHKDOS0.
  d.folder = rs["CatNumber"].isBlank() ? 0 : rs["CatNumber"].toInt64();
  d.author = rs["UserName"].toText();
  d.number = rs["DocNumber"].toText();
  d.subject = rs["DocSubject"].toText();
  d.content = rs["DocContent"].toText();
  d.source = rs["DocSource"].toText();
  d.updated = rs["UpdateDate"];
  return d;
}

// Reads only the folder of the document; readableFolder relies on this and fills in nothing else.
bool mayRead(runtime::PageContext& ctx, const Document& doc) {
  return runtime::haspower(ctx, "CHKDOS" + std::to_string(doc.folder));
}

namespace {

// Rows of (folder): a document's file opens to the readers of its folder.
runtime::FileAnswer readableFolder(runtime::PageContext& ctx, const std::vector<runtime::FileRow>& rows) {
  // One readable folder is enough, even if other documents that list the file lie in closed ones.
  // No rows at all give Closed.
  for (const auto& row : rows) {
    Document d;
    d.folder = row[0].isBlank() ? 0 : row[0].toInt64();
    if (mayRead(ctx, d)) return runtime::FileAnswer::Open;
  }
  return runtime::FileAnswer::Closed;
}

}  // namespace

void registerFileListing(runtime::PageRegistry& pages) {
  // row[0] in readableFolder is the d.CatNumber named here. The inner join gives no row for an
  // attachment whose document no longer exists.
  pages.addFileListing("documents.library",
                       {"OA_DocAttachments a JOIN OA_Document d ON d.OAID = a.DOCID", "a.FileName", {"d.CatNumber"}, "",
                        readableFolder});
  pages.addFileListing("documents.libraryPictures",
                       runtime::pictureListing(runtime::kLibraryPictures, [](runtime::PageContext& ctx) {
                         // A document's pictures open to the readers of its folder.
                         runtime::PictureReaders readers{runtime::PictureReaders::Reach::Some};
                         // Builds in SQL the code that mayRead builds in C++: folder 12 gives
                         // CHKDOS12 and a null folder CHKDOS0. The two must stay alike, or
                         // pictures and attachments would open to different readers.
                         readers.where = runtime::holdsRightSql(
                             ctx, "'CHKDOS' || CAST(COALESCE(r.CatNumber, 0) AS TEXT)", {}, readers.params);
                         return readers;
                       }));
}

std::vector<Attachment> attachments(runtime::PageContext& ctx, long long document) {
  std::vector<Attachment> out;
  for (const auto& row : ctx.db().query(
           "SELECT SerialNumber, FileName, FileTitle FROM OA_DocAttachments WHERE DOCID = ? ORDER BY SerialNumber",
           {document}))
    out.push_back({row["SerialNumber"].toInt64(), row["FileName"].toText(), row["FileTitle"].toText()});
  return out;
}

std::string storedAttachmentName(long long document, long long serial, std::string_view extension) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device device;
  std::string random;
  // Four draws of eight hex digits each make 32 digits. Every draw is used from its lowest four
  // bits upwards, so bits ending in 1a add "a" and then "1".
  for (int i = 0; i < 4; ++i) {
    unsigned int bits = device();
    for (int k = 0; k < 8; ++k, bits >>= 4) random += kHex[bits & 15u];
  }
  // The extension is expected without its dot: "pdf" for document 15 and serial 2 gives "15-2-",
  // the 32 digits and ".pdf", while ".pdf" or "tar.gz" fails the test and the name ends after the
  // digits.
  bool plain = !extension.empty() && extension.size() <= 10;
  // The cast matters because isalnum is undefined for negative char values, which bytes above 127
  // can be.
  for (const char c : extension) plain = plain && std::isalnum(static_cast<unsigned char>(c));
  return std::to_string(document) + "-" + std::to_string(serial) + "-" + random +
         (plain ? "." + std::string(extension) : std::string());
}

void removeStoredFiles(runtime::PageContext& ctx, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name.empty()) continue;
    // Each name has its own guard, so an error is handled per file and not for the list as a
    // whole.
    runtime::guard(ctx, "deletefile", [&] { runtime::deletefile(ctx, runtime::uploadPath(ctx, {name}).string()); });
  }
}

// The ampersand is plain, so a caller that puts the address into an attribute must escape it
// there.
std::string attachmentAddress(long long document, long long serial) {
  return "OA_DocAttach.asp?OAID=" + std::to_string(document) + "&SerialNumber=" + std::to_string(serial);
}

const std::string_view kOpenDocDetailScript =
    "<script language=\"javascript\">\n"
    "function OpenDocDetail(url) {\n"
    "  var win = window.open(url, \"newWin\", \"directories=no,location=no,resizable=yes,scrollbars=yes,"
    "left=140,top=120,menubar=no,width=430,height=420\");\n"
    "  if (win) { win.creator = self; win.focus(); }\n"
    "}\n</script>\n";

const std::string_view kOpenWinScript =
    "<script language=\"javascript\">\n"
    "function openWin(url) {\n"
    "  window.open(url, \"\", \"directories=no,location=no,resizable=yes,scrollbars=yes,"
    "left=140,top=140,menubar=yes,width=370,height=330\");\n"
    "}\n</script>\n";

// Needs pickerOpen and a form1 on the page, which writeSearchForm supplies. The submit leaves the
// current page for the search results.
const std::string_view kSearchDocScript =
    "<script language=\"javascript\">\n"
    "function searchDoc() {\n"
    "  pickerOpen(\"OA_DoSearchcondition.asp\", {width: 310, height: 230}, function (value) {\n"
    "    if (value == null || !value.type) return;\n"
    "    var f = document.form1;\n"
    "    f.DocName.value = value.DocName;\n"
    "    f.DocSource.value = value.DocSource;\n"
    "    f.DocContent.value = value.DocContent;\n"
    "    f.StartDate.value = value.StartDate;\n"
    "    f.EndDate.value = value.EndDate;\n"
    "    f.IsRead.value = value.IsRead;\n"
    "    f.submit();\n"
    "  });\n"
    "}\n</script>\n";

void writeSearchForm(runtime::PageContext& ctx, const std::string& folderText) {
  auto& out = ctx.response;
  out.write("<form name=\"form1\" method=\"post\" action=\"OA_DocSearch.asp\">\n");
  out.write("<input type=\"hidden\" name=\"CatNumber\" value=\"" + html::attr(folderText) + "\">\n");
  // These six names are the fields that searchDoc fills; a new condition has to be added to the
  // dialog, to that script and to this list.
  for (const char* name : {"DocName", "DocContent", "DocSource", "StartDate", "EndDate", "IsRead"})
    out.write("<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"\">\n");
  out.write("</form>\n");
}

}  // namespace lumora::documents::library
