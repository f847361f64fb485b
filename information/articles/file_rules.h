// The stored files that articles list, for the /file/ guard: their
// attachments and the upload-folder pictures their content shows. Every
// article is published in the public reader, so the files of an article
// that exists open to anyone, with or without a session.
#pragma once

#include "runtime/frame/page_registry.h"

namespace lumora::information::articles {

void registerFileListings(runtime::PageRegistry& pages);

}  // namespace lumora::information::articles
