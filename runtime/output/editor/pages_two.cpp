// The editor's pages in QuellinSystemTwo: the copies of the information,
// meeting-room and external-mail folders.
#include "runtime/output/editor/pages.h"
#include "runtime/frame/page_registry.h"

namespace lumora::runtime::output::editor {

// Binds the addresses of three module folders to their page classes, each folder with its own
// toolbar, editing frame, picture dialog and receiver. A dialog posts to upfile.asp in its own
// folder, so a dialog and its receiver are registered in pairs under the same path.
void registerSystemTwo(PageRegistry& pages) {
  pages.add<PQInfeokedit>("QuellinSystemTwo.PQInfeokedit", "/information/eokedit.asp", runtime::Reach::Outsiders);
  pages.add<PQInftextbox>("QuellinSystemTwo.PQInftextbox", "/information/textbox.asp", PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQInffullscreen>("QuellinSystemTwo.PQInffullscreen", "/information/FullScreen.asp", PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQInfupload>("QuellinSystemTwo.PQInfupload", "/information/upload.asp", PageKind::View, runtime::Reach::Outsiders);
  // The receivers here are built with Folder::Module, because their addresses lie one level below
  // the root and reach the pictures through "../file/". A copy moved to another depth would need
  // another prefix.
  pages.add<PQInfupfile>("QuellinSystemTwo.PQInfupfile", "/information/upfile.asp", runtime::Reach::Outsiders);
  pages.add<PQMeeeokedit>("QuellinSystemTwo.PQMeeeokedit", "/meetingroom/eokedit.asp", runtime::Reach::Outsiders);
  pages.add<PQMeetextbox>("QuellinSystemTwo.PQMeetextbox", "/meetingroom/textbox.asp", PageKind::View, runtime::Reach::Outsiders);
  // This folder registers no full-screen window, and pages.h declares no class for one.
  pages.add<PQMeeupload>("QuellinSystemTwo.PQMeeupload", "/meetingroom/upload.asp", PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQMeeupfile>("QuellinSystemTwo.PQMeeupfile", "/meetingroom/upfile.asp", runtime::Reach::Outsiders);
  pages.add<PQOuteokedit>("QuellinSystemTwo.PQOuteokedit", "/OutEmail/eokedit.asp", runtime::Reach::Outsiders);
  pages.add<PQOuttextbox>("QuellinSystemTwo.PQOuttextbox", "/OutEmail/textbox.asp", PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQOutfullscreen>("QuellinSystemTwo.PQOutfullscreen", "/OutEmail/FullScreen.asp", PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQOutupload>("QuellinSystemTwo.PQOutupload", "/OutEmail/upload.asp", PageKind::View, runtime::Reach::Outsiders);
  pages.add<PQOutupfile>("QuellinSystemTwo.PQOutupfile", "/OutEmail/upfile.asp", runtime::Reach::Outsiders);
}

}  // namespace lumora::runtime::output::editor
