// The editor's pages in QuellinSystemThree: the root folder's editing
// frame and picture dialog, and the work-plan folder's copies.
#include "runtime/output/editor/pages.h"
#include "runtime/frame/page_registry.h"

namespace lumora::runtime::output::editor {

// Binds each page address to the class that answers it. The pages reach one another by relative
// names: the picture dialog posts to upfile.asp and the full-screen window frames textbox.asp. The
// names under one folder therefore have to stay together.
void registerSystemThree(PageRegistry& pages) {
  pages.add<PQtextbox>("QuellinSystemThree.PQtextbox", "/textbox.asp", PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQupload>("QuellinSystemThree.PQupload", "/upload.asp", PageKind::View, runtime::Reach::Outsiders);
  // Stands in the root and so writes "file/" before a stored name, while the work-plan receiver
  // below, one folder down, writes "../file/".
  pages.add<PQupfile>("QuellinSystemThree.PQupfile", "/upfile.asp", runtime::Reach::Outsiders);
  pages.add<PQWoreokedit>("QuellinSystemThree.PQWoreokedit", "/workplan/eokedit.asp", runtime::Reach::Outsiders);
  pages.add<PQWortextbox>("QuellinSystemThree.PQWortextbox", "/workplan/textbox.asp", PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQWorfullscreen>("QuellinSystemThree.PQWorfullscreen", "/workplan/FullScreen.asp", PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQWorupload>("QuellinSystemThree.PQWorupload", "/workplan/upload.asp", PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQWorupfile>("QuellinSystemThree.PQWorupfile", "/workplan/upfile.asp", runtime::Reach::Outsiders);
}

}  // namespace lumora::runtime::output::editor
