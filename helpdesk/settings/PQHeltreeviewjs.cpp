// The style and script of the help-desk folder's folding trees, as a page
// of its own: no start-up, no session, no database.
#include "helpdesk/settings/pages.h"

#include "helpdesk/settings/tree_view.h"

namespace lumora::helpdesk::settings {

void PQHeltreeviewjs::I_init(runtime::PageContext& ctx) { ctx.response.write(treeViewBlock()); }

}  // namespace lumora::helpdesk::settings
