// The /file/ guard's rule for the files of official documents.
#pragma once

#include "runtime/frame/page_registry.h"

namespace lumora::documents::drafting {

void registerFileListing(runtime::PageRegistry& pages);

}  // namespace lumora::documents::drafting
