// The knowledge base's file rows, recorded pictures and file listings.
#include "helpdesk/knowledge/knowledge.h"

#include <vector>

#include "runtime/files/own_pictures.h"

namespace lumora::helpdesk::knowledge {
namespace {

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

void registerEntryFiles(runtime::PageRegistry& pages) {
  // Only rows of an entry that exists list a file.
  pages.addFileListing("helpdesk.knowledge",
                       {"QA_DocAttachments a JOIN QA_Knowledge k ON k.QAID = a.DOCID", "a.FileName", {"k.QAID"}, "",
                        openToAnyone});
  pages.addFileListing("helpdesk.knowledgePictures",
                       runtime::pictureListing(runtime::kKnowledgePictures, [](runtime::PageContext&) {
                         return runtime::PictureReaders{runtime::PictureReaders::Reach::Everyone};
                       }));
}

}  // namespace lumora::helpdesk::knowledge
