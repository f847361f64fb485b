// The page table of the media players (QuellinSystemThree).
#include "media/player/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::media::player {

// Ties each of six page classes to a registered name and a request path, so that a request for
// /VideoPlayRM.asp reaches PQvideoplayrm. The names are plain strings, so renaming a class does
// not change them.
void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQvideodetect>("QuellinSystemThree.PQvideodetect", "/VideoDetect.asp");
  pages.add<PQvideoplay>("QuellinSystemThree.PQvideoplay", "/VideoPlay.asp");
  pages.add<PQvideoplay64>("QuellinSystemThree.PQvideoplay64", "/VideoPlay64.asp");
  pages.add<PQvideoplayrm>("QuellinSystemThree.PQvideoplayrm", "/VideoPlayRM.asp");
  pages.add<PQsaselectvideo>("QuellinSystemThree.PQsaselectvideo", "/SA_SelectVideo.asp");
  pages.add<PQsaselectvideo64>("QuellinSystemThree.PQsaselectvideo64", "/SA_SelectVideo64.asp");
}

}  // namespace lumora::media::player
