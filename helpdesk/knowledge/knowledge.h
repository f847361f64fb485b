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

// QA_DocAttachments: the files of an entry (DOCID), named "27-2-KB.pdf".
const runtime::AttachmentTable& entryFiles();

// The /file/ listings of the entries' files and pictures.
void registerEntryFiles(runtime::PageRegistry& pages);

}  // namespace lumora::helpdesk::knowledge
