// Spreadsheet exports: an HTML table sent for the spreadsheet program. The
// document is UTF-8 with a byte-order mark and declares its character set,
// the answer proposes a file name, and a cell's text that a spreadsheet
// would read as a formula is made inert. Every exporting page uses these.
#pragma once

#include <string>
#include <string_view>

#include "runtime/frame/page.h"
#include "runtime/output/namespace.h"

namespace lumora::runtime::output::spreadsheet {

// Sets the content type (with charset utf-8) and the proposed file name
// ("名片夹.xls" is sent both plainly encoded and as UTF-8), and writes the
// byte-order mark. Call before the first byte of the document.
void begin(PageContext& ctx, std::string_view fileName);

// The meta element that declares the document's character set, for its head.
std::string_view charsetMeta();

// Cell text: HTML-encoded, and a text that starts with "=", "+", "-" or "@"
// gets a leading apostrophe so the spreadsheet shows it instead of
// evaluating it.
std::string cell(std::string_view text);

}  // namespace lumora::runtime::output::spreadsheet
