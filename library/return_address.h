// Where the library's save and delete pages send the browser back: the
// list the session kept last, when it is one of the library's own lists;
// any other value (empty, another module's page, a foreign address) gives
// the page's own list.
#pragma once

#include <string>
#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::library {

// The session's CurrentURL (the bare page name, for a page of the folder
// book/) when it names a library list, compared without letter case, as
// stored; otherwise `own` ("Book_List.asp").
std::string listPage(runtime::PageContext& ctx, std::string_view own);

// The session's PQCUrrentURL (the address from the site root, for a
// message box's url) the same way; otherwise `own` ("book/Book_List.asp").
std::string listAddress(runtime::PageContext& ctx, std::string_view own);

}  // namespace lumora::library
