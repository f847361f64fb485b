// The page table of the staff directory and the mail templates (QuellinSystemOne),
// and the listing of the pictures the templates show: a template is offered
// to its owner alone.
#include "desk/templates/pages.h"

#include "runtime/files/own_pictures.h"
#include "runtime/frame/page_registry.h"

namespace lumora::desk::templates {

void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQclerkaddress>("QuellinSystemOne.PQclerkaddress", "/ClerkAddress.asp", runtime::PageKind::View);
  pages.add<PQdeladdresslist>("QuellinSystemOne.PQdeladdresslist", "/DelAddressList.asp", runtime::Reach::Outsiders);
  pages.add<PQdeladdresslistw>("QuellinSystemOne.PQdeladdresslistw", "/DelAddressListWait.asp", runtime::Reach::Outsiders);
  pages.add<PQemailmodellist>("QuellinSystemOne.PQemailmodellist", "/EmailModelList.asp", runtime::PageKind::View);
  pages.add<PQemailmodelinfor>("QuellinSystemOne.PQemailmodelinfor", "/EmailModelInfor.asp");
  pages.add<PQemailmodelinfor2>("QuellinSystemOne.PQemailmodelinfor2", "/EmailModelInforDo.asp");
  pages.add<PQdelemailmodel>("QuellinSystemOne.PQdelemailmodel", "/DelEmailModel.asp", runtime::Reach::Outsiders);
  pages.add<PQdelemailmodelwa>("QuellinSystemOne.PQdelemailmodelwa", "/DelEmailModelWait.asp", runtime::Reach::Outsiders);
  pages.add<PQemailmodeldel>("QuellinSystemOne.PQemailmodeldel", "/EmailModelDel.asp");
  pages.addFileListing("desk.mailTemplatePictures",
                       runtime::pictureListing(runtime::kMailTemplatePictures, [](runtime::PageContext& ctx) {
                         return runtime::readByOwner(ctx, "r.UserName");
                       }));
}

}  // namespace lumora::desk::templates
