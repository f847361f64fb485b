// The files of official documents as the /file/ guard sees them: a
// document's own files and its revision records' files, and the pictures
// both show, open to whoever may see the document (its author, its
// handlers, the holders of a record).
#include "documents/drafting/file_rules.h"

#include <string>
#include <vector>

#include "documents/drafting/document_access.h"
#include "runtime/files/own_pictures.h"
#include "runtime/output/record_attachments.h"

namespace lumora::documents::drafting {

namespace {

runtime::FileAnswer seenDocument(runtime::PageContext& ctx, const std::vector<runtime::FileRow>& rows) {
  const std::string me = ctx.session.get("UserName").toText();
  for (const auto& row : rows)
    if (!row[0].isNull() && maySeeDocument(ctx.db(), row[0], me)) return runtime::FileAnswer::Open;
  return runtime::FileAnswer::Closed;
}

// The pictures of a document and of its revision records open to whoever
// may see the document.
runtime::PictureReaders documentReaders(runtime::PageContext& ctx) {
  const std::string me = ctx.session.get("UserName").toText();
  if (me.empty()) return {};
  runtime::PictureReaders readers{runtime::PictureReaders::Reach::Some};
  readers.where = "r.ODNumber IS NOT NULL AND (" + seesDocumentSql(ctx.db(), "r.ODNumber", me, readers.params) + ")";
  return readers;
}

}  // namespace

void registerFileListing(runtime::PageRegistry& pages) {
  pages.addFileListing("documents.attachments",
                       {"OA_XingWenAttach f"
                        " LEFT JOIN OD_Manage m ON f.SendOrAccept = 'S' AND m.ODID = f.XingWenID"
                        " LEFT JOIN OD_Accept a ON f.SendOrAccept = 'A' AND a.ODID = f.XingWenID",
                        "f.FileName",
                        {"COALESCE(m.ODNumber, a.ODNumber)"},
                        "f.Module = '" + std::string(runtime::kDocumentFiles.module) + "'",
                        seenDocument});
  pages.addFileListing("documents.draftPictures",
                       runtime::pictureListing(runtime::kDocumentPictures, documentReaders));
  pages.addFileListing("documents.revisionPictures",
                       runtime::pictureListing(runtime::kRevisionPictures, documentReaders));
}

}  // namespace lumora::documents::drafting
