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
                       runtime::pictureListing(runtime::kDocumentPictures, {"r.ODNumber"}, seenDocument));
  pages.addFileListing("documents.revisionPictures",
                       runtime::pictureListing(runtime::kRevisionPictures, {"r.ODNumber"}, seenDocument));
}

}  // namespace lumora::documents::drafting
