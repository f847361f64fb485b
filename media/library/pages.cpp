// The page table of the media entries (QuellinSystemThree).
#include "media/library/pages.h"

#include <string>

#include "runtime/frame/page_registry.h"

namespace lumora::media::library {
namespace {

// An upload-folder file that an entry's address names: every staff user may
// play every entry (the menu shows them all), nobody else.
runtime::FileAnswer entryFile(runtime::PageContext& ctx, std::string_view storedName) {
  const std::string name(storedName);
  if (ctx.db().scalar("SELECT ZQID FROM ZQ_Video WHERE FromURL IN (?, ?)", {"file/" + name, "/file/" + name}).isBlank())
    return runtime::FileAnswer::NotListed;
  return ctx.session.get("islongin").toText() == "true" ? runtime::FileAnswer::Open : runtime::FileAnswer::Closed;
}

}  // namespace

void registerSystemThree(runtime::PageRegistry& pages) {
  pages.add<PQvideogrouplist>("QuellinSystemThree.PQvideogrouplist", "/VideoGroupList.asp");
  pages.add<PQvideolist>("QuellinSystemThree.PQvideolist", "/VideoList.asp");
  pages.add<PQvideoinfor>("QuellinSystemThree.PQvideoinfor", "/VideoInfor.asp");
  pages.add<PQvideoinfordo>("QuellinSystemThree.PQvideoinfordo", "/VideoInforDo.asp");
  pages.add<PQvideodel>("QuellinSystemThree.PQvideodel", "/VideoDel.asp");
  pages.addFileRule("media.entries", entryFile);
}

}  // namespace lumora::media::library
