// The editor's pages in QuellinSystemOne: the root folder's toolbar page
// and full-screen window, and the help-desk folder's copies (its picture
// receiver is the help desk's own).
#include "runtime/output/editor/pages.h"
#include "runtime/frame/page_registry.h"

namespace lumora::runtime::output::editor {

void registerSystemOne(PageRegistry& pages) {
  pages.add<PQeokedit>("QuellinSystemOne.PQeokedit", "/eokedit.asp", runtime::Reach::Outsiders);
  pages.add<PQfullscreen>("QuellinSystemOne.PQfullscreen", "/FullScreen.asp", PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQHeleokedit>("QuellinSystemOne.PQHeleokedit", "/HelpDesk/eokedit.asp", runtime::Reach::Outsiders);
  pages.add<PQHeltextbox>("QuellinSystemOne.PQHeltextbox", "/HelpDesk/textbox.asp", PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQHelfullscreen>("QuellinSystemOne.PQHelfullscreen", "/HelpDesk/FullScreen.asp", PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQHelpdeskupload>("QuellinSystemOne.PQHelpdeskupload", "/HelpDesk/upload.asp", PageKind::View, runtime::Reach::Outsiders);
}

}  // namespace lumora::runtime::output::editor
