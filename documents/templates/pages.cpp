// The page table of the official-document templates (QuellinSystemTwo),
// and the listing of the pictures the body templates show.
#include "documents/templates/pages.h"

#include "runtime/access/rights.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/page_registry.h"

namespace lumora::documents::templates {
namespace {

// A body template is offered to whoever drafts documents, and kept by
// whoever maintains the templates.
runtime::PictureReaders offeredTemplate(runtime::PageContext& ctx) {
  if (ctx.session.get("UserName").isBlank()) return {};
  runtime::PictureReaders readers{runtime::PictureReaders::Reach::Some};
  readers.where = runtime::holdsRightSql(ctx, "?", {Value("CHKODC01")}, readers.params) + " OR " +
                  runtime::holdsRightSql(ctx, "?", {Value("CHKODC05")}, readers.params);
  return readers;
}

}  // namespace

void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQodfilemodel>("QuellinSystemTwo.PQodfilemodel", "/OD_FileModel.asp");
  pages.add<PQodfilemodeldo>("QuellinSystemTwo.PQodfilemodeldo", "/OD_FileModelDo.asp");
  pages.add<PQodfilemodellist>("QuellinSystemTwo.PQodfilemodellist", "/OD_FileModelList.asp");
  pages.add<PQodmodel>("QuellinSystemTwo.PQodmodel", "/OD_Model.asp");
  pages.add<PQodmodeldo>("QuellinSystemTwo.PQodmodeldo", "/OD_ModelDo.asp");
  pages.add<PQodmodeldis>("QuellinSystemTwo.PQodmodeldis", "/OD_ModelDis.asp");
  pages.add<PQodmodeldelalert>("QuellinSystemTwo.PQodmodeldelalert", "/OD_ModelDelAlert.asp", runtime::Reach::Outsiders);
  pages.add<PQodmodeldelwait>("QuellinSystemTwo.PQodmodeldelwait", "/OD_ModelDelWait.asp", runtime::Reach::Outsiders);
  pages.add<PQodmodeldel>("QuellinSystemTwo.PQodmodeldel", "/OD_ModelDel.asp");
  pages.add<PQodfilemodeldela>("QuellinSystemTwo.PQodfilemodeldela", "/OD_FileModelDelAlert.asp", runtime::Reach::Outsiders);
  pages.add<PQodfilemodeldelw>("QuellinSystemTwo.PQodfilemodeldelw", "/OD_FileModelDelWait.asp", runtime::Reach::Outsiders);
  pages.add<PQodfilemodeldel>("QuellinSystemTwo.PQodfilemodeldel", "/OD_FileModelDel.asp");
  pages.add<PQodgongwenmodel>("QuellinSystemTwo.PQodgongwenmodel", "/OD_GongWenModel.asp");
  pages.add<PQodgongwenmodeld2>("QuellinSystemTwo.PQodgongwenmodeld2", "/OD_GongWenModelDo.asp");
  pages.add<PQodgongwenmodell>("QuellinSystemTwo.PQodgongwenmodell", "/OD_GongWenModelList.asp");
  pages.add<PQodgongwenmodeld>("QuellinSystemTwo.PQodgongwenmodeld", "/OD_GongWenModelDel.asp");
  pages.addFileListing("documents.templatePictures",
                       runtime::pictureListing(runtime::kDocumentTemplatePictures, offeredTemplate));
}

}  // namespace lumora::documents::templates
