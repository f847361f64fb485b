// Who may fetch a stored file from /file/: the host's guard asks here with
// the request's session and the stored name. The records that list the
// file decide, by the rules the modules register with their pages
// (PageRegistry::addFileRule): the file opens when one rule opens it. A
// file no record lists (a picture put into rich text through the editor)
// opens to signed-in staff only. The decision is made afresh for every
// request, so a change of a record's readers takes effect at once.
#pragma once

#include <string_view>

#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"

namespace lumora::runtime::inline files {

// Whether the session of ctx may fetch the stored file `storedName` (the
// path under the upload folder, "/"-separated, as the address names it).
// The session is what the guard hands the rules: a staff session only while
// its account may act or receive (states "1" and "2").
bool mayOpenFile(PageContext& ctx, const PageRegistry& pages, std::string_view storedName);

// The host's guard: the rules run on the installation's database with the
// request's session (null: none), seen through a copy of its sign-in keys,
// so that no rule writes into it. A rule that fails closes the file.
bool mayFetchUpload(Environment& env, const Session* session, std::string_view storedName);

}  // namespace lumora::runtime::inline files
