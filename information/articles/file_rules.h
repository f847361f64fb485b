// The stored files that articles list, for the /file/ guard: their
// attachments and the upload-folder pictures their content shows. Every
// article is published in the public reader, so the files of an article
// that exists open to anyone, with or without a session.
#pragma once

#include <string_view>

#include "runtime/frame/page_registry.h"

namespace lumora::information::articles {

runtime::FileAnswer attachmentRule(runtime::PageContext& ctx, std::string_view storedName);
runtime::FileAnswer pictureRule(runtime::PageContext& ctx, std::string_view storedName);

}  // namespace lumora::information::articles
