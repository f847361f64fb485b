// The editor's pages in QuellinSystemTwo: the copies of the information,
// meeting-room and external-mail folders.
#include "runtime/output/editor/pages.h"
#include "runtime/frame/page_registry.h"

namespace lumora::runtime::output::editor {

void registerSystemTwo(PageRegistry& pages) {
  pages.add<PQInfeokedit>("QuellinSystemTwo.PQInfeokedit", "/information/eokedit.asp");
  pages.add<PQInftextbox>("QuellinSystemTwo.PQInftextbox", "/information/textbox.asp");
  pages.add<PQInffullscreen>("QuellinSystemTwo.PQInffullscreen", "/information/FullScreen.asp");
  pages.add<PQInfupload>("QuellinSystemTwo.PQInfupload", "/information/upload.asp");
  pages.add<PQInfupfile>("QuellinSystemTwo.PQInfupfile", "/information/upfile.asp");
  pages.add<PQMeeeokedit>("QuellinSystemTwo.PQMeeeokedit", "/meetingroom/eokedit.asp");
  pages.add<PQMeetextbox>("QuellinSystemTwo.PQMeetextbox", "/meetingroom/textbox.asp");
  pages.add<PQMeeupload>("QuellinSystemTwo.PQMeeupload", "/meetingroom/upload.asp");
  pages.add<PQMeeupfile>("QuellinSystemTwo.PQMeeupfile", "/meetingroom/upfile.asp");
  pages.add<PQOuteokedit>("QuellinSystemTwo.PQOuteokedit", "/OutEmail/eokedit.asp");
  pages.add<PQOuttextbox>("QuellinSystemTwo.PQOuttextbox", "/OutEmail/textbox.asp");
  pages.add<PQOutfullscreen>("QuellinSystemTwo.PQOutfullscreen", "/OutEmail/FullScreen.asp");
  pages.add<PQOutupload>("QuellinSystemTwo.PQOutupload", "/OutEmail/upload.asp");
  pages.add<PQOutupfile>("QuellinSystemTwo.PQOutupfile", "/OutEmail/upfile.asp");
}

}  // namespace lumora::runtime::output::editor
