// What the knowledge-base pages share: the rights, the entries' file rows
// in the attachment store, the pictures an entry's solution shows, and the
// listings that open both to whoever may open the entry view (anyone: the
// knowledge base is public).
#pragma once

#include <string>
#include <string_view>

#include "platform/value/value.h"
#include "runtime/files/attachment_store.h"
#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"

namespace lumora::helpdesk::knowledge {

// "添加/删除/修改知识库"
inline constexpr std::string_view kKnowledgeRight = "CHKQAA06";
// "将请求解决方案加入知识库"
inline constexpr std::string_view kRequestSolutionRight = "CHKQAA07";

// The source of an entry's rows among the recorded pictures.
inline constexpr std::string_view kEntryPictureSource = "KB";

// QA_DocAttachments: the files of an entry (DOCID), named "27-2-KB.pdf".
const runtime::AttachmentTable& entryFiles();

// Records the upload-folder pictures the saved solution shows that this
// save may make public: those the entry listed before, those the saving
// account put in through the editor, and, for a request's solution, those
// the request's processing records show. Replaces the entry's list.
void recordEntryPictures(runtime::PageContext& ctx, long long entry, const std::string& solution,
                         const Value& requestNumber);

// The /file/ listings of the entries' files and pictures.
void registerEntryFiles(runtime::PageRegistry& pages);

}  // namespace lumora::helpdesk::knowledge
