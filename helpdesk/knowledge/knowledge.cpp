// The knowledge base's file rows, recorded pictures and file listings.
#include "helpdesk/knowledge/knowledge.h"

#include <filesystem>
#include <vector>

#include "runtime/files/fs_helpers.h"
#include "runtime/files/own_pictures.h"
#include "runtime/output/search_bar.h"

namespace lumora::helpdesk::knowledge {
namespace {

bool listedBefore(db::Connection& db, long long entry, const std::string& name) {
  return !db.query("SELECT PictureName FROM OA_PictureFile WHERE SourceID = ? AND Source = ? AND PictureName = ?",
                   {entry, std::string(kEntryPictureSource), name})
              .eof();
}

// Whether a processing record of the request shows the picture: the
// solution copied from it brings it along.
bool shownByRecord(db::Connection& db, const Value& requestNumber, const std::string& name) {
  return !db.query("SELECT QAID FROM QA_Accept WHERE QANumber = ? AND ODContent LIKE ? ESCAPE '\\' LIMIT 1",
                   {requestNumber, "%file/" + runtime::search::escapeLike(name) + "%"})
              .eof();
}

runtime::FileAnswer openToAnyone(runtime::PageContext&, const std::vector<runtime::FileRow>&) {
  return runtime::FileAnswer::Open;
}

}  // namespace

const runtime::AttachmentTable& entryFiles() {
  static const runtime::AttachmentTable table = [] {
    runtime::AttachmentTable t;
    t.table = "QA_DocAttachments";
    t.ownerColumn = "DOCID";
    t.ownerTable = "QA_Knowledge";
    t.ownerKey = "QAID";
    t.titleLength = 100;
    t.storedName = [](long long entry, long long serial, std::string_view ext) {
      return std::to_string(entry) + "-" + std::to_string(serial) + "-KB." + std::string(ext);
    };
    return t;
  }();
  return table;
}

void recordEntryPictures(runtime::PageContext& ctx, long long entry, const std::string& solution,
                         const Value& requestNumber) {
  auto& db = ctx.db();
  const std::string account = ctx.session.get("UserName").toText();
  std::string list;
  for (const std::string& name : runtime::uploadNamesIn(solution)) {
    const bool own = runtime::isOwnPicture(name, account) &&
                     std::filesystem::is_regular_file(runtime::uploadPath(ctx, {name}));
    if (own || listedBefore(db, entry, name) || (!requestNumber.isBlank() && shownByRecord(db, requestNumber, name)))
      list += "*" + name;
  }
  runtime::removePictures(db, Value(entry), kEntryPictureSource);
  runtime::appendPictures(db, Value(entry), kEntryPictureSource, list);
}

void registerEntryFiles(runtime::PageRegistry& pages) {
  // Only rows of an entry that exists list a file.
  pages.addFileListing("helpdesk.knowledge",
                       {"QA_DocAttachments a JOIN QA_Knowledge k ON k.QAID = a.DOCID", "a.FileName", {"k.QAID"}, "",
                        openToAnyone});
  pages.addFileListing("helpdesk.knowledgePictures",
                       {"OA_PictureFile p JOIN QA_Knowledge k ON k.QAID = p.SourceID",
                        "p.PictureName",
                        {"k.QAID"},
                        "p.Source = '" + std::string(kEntryPictureSource) + "'",
                        openToAnyone});
}

}  // namespace lumora::helpdesk::knowledge
