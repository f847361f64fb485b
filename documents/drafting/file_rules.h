// The /file/ guard's rule for the files of official documents.
#pragma once

#include <string_view>

#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"

namespace lumora::documents {

runtime::FileAnswer documentFileAnswer(runtime::PageContext& ctx, std::string_view storedName);

}  // namespace lumora::documents
