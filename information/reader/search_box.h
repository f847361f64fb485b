// The reader's search box: the field to search, a class and a subclass
// that follows it in the browser, a keyword, posted to ru_query.asp of the
// page's own folder. The index and results pages write it below their list.
#pragma once

#include <string_view>

#include "information/reader/reader.h"
#include "runtime/frame/page.h"

namespace lumora::information::reader {

// Writes the box from the page's class set, under the standard error
// handler named after the page's include start-up.
void writeSearchBox(runtime::PageContext& ctx, const ClassSet& set, std::string_view includeName);

}  // namespace lumora::information::reader
