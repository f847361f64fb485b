// The folding tree of the help-desk folder: its style block and the script
// of web/treeview.js, with the folder pictures one folder up.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::helpdesk::settings {

// Writes the style block and the tree script where the page runs it.
void PQHeltreeviewjsI_init(runtime::PageContext& ctx);

// The same block as text.
std::string treeViewBlock();

}  // namespace lumora::helpdesk::settings
