// The page table of the information reader (QuellinSystemTwo): each page in
// the public folder and its staff twin.
#include "information/reader/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::information::reader {

// Binds each page class to its name and its address in one registry. An entry for the public
// folder states a Reach, while an entry for the staff folder leaves it out and takes the
// registry's default. A page added to both folders therefore needs two lines, one for each twin,
// with the Reach on the public one.
void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQInfdefault>("QuellinSystemTwo.PQInfdefault", "/InforForWeb/default.asp", runtime::Reach::Outsiders);
  pages.add<PQInfdefault2>("QuellinSystemTwo.PQInfdefault2", "/information/default.asp");
  pages.add<PQInfindex>("QuellinSystemTwo.PQInfindex", "/InforForWeb/index.asp", runtime::Reach::Outsiders);
  pages.add<PQInfindex2>("QuellinSystemTwo.PQInfindex2", "/information/index.asp");
  pages.add<PQInfruquery>("QuellinSystemTwo.PQInfruquery", "/InforForWeb/ru_query.asp", runtime::Reach::Outsiders);
  pages.add<PQInfruquery2>("QuellinSystemTwo.PQInfruquery2", "/information/ru_query.asp");
  // The article view has Counts where the other public pages have Outsiders, because opening an
  // article adds to its readings.
  pages.add<PQInflist>("QuellinSystemTwo.PQInflist", "/InforForWeb/list.asp", runtime::Reach::Counts);
  pages.add<PQInflist2>("QuellinSystemTwo.PQInflist2", "/information/list.asp");
  // The title picture is loaded by <img>, so it is a media page.
  pages.add<PQInfshowimg>("QuellinSystemTwo.PQInfshowimg", "/InforForWeb/showImg.asp", runtime::PageKind::Media, runtime::Reach::Outsiders);
  // The staff twin is a media page as well, since it serves the same picture.
  pages.add<PQInfshowimg2>("QuellinSystemTwo.PQInfshowimg2", "/information/showImg.asp", runtime::PageKind::Media);
  pages.add<PQInfquery>("QuellinSystemTwo.PQInfquery", "/InforForWeb/query.asp", runtime::Reach::Outsiders);
  pages.add<PQInfquery2>("QuellinSystemTwo.PQInfquery2", "/information/query.asp");
  // This page and the two includes below have no staff twin; their classes derive from
  // runtime::Page directly and hold no folder.
  pages.add<PQInfinforindex>("QuellinSystemTwo.PQInfinforindex", "/InforForWeb/InforIndex.asp", runtime::Reach::Outsiders);
  pages.add<PQInfdbconn>("QuellinSystemTwo.PQInfdbconn", "/InforForWeb/dbconn.asp", runtime::Reach::Outsiders);
  pages.add<PQInfuploadclass>("QuellinSystemTwo.PQInfuploadclass", "/InforForWeb/uploadclass.asp", runtime::Reach::Outsiders);
}

}  // namespace lumora::information::reader
