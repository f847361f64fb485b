// The page table of the vehicle register (QuellinSystemOne).
#include "vehicles/records/pages.h"

namespace lumora::vehicles::records {

// Ties each page class to a dotted name and the address it answers at. The calls that pass a third
// argument set a Reach or a PageKind; the others take what add does without one.
void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQCarcarinfordo>("QuellinSystemOne.PQCarcarinfordo", "/car/Car_InforDo.asp");
  pages.add<PQCarcarinfor>("QuellinSystemOne.PQCarcarinfor", "/car/car_Infor.asp");
  pages.add<PQCarcardictionar>("QuellinSystemOne.PQCarcardictionar", "/car/OA_Dictionary.asp");
  pages.add<PQCarcardmain>("QuellinSystemOne.PQCarcardmain", "/car/Car_DMain.asp", runtime::Reach::Outsiders);
  pages.add<PQCarcarlist>("QuellinSystemOne.PQCarcarlist", "/car/Car_List.asp");
  pages.add<PQCarcarlistdel>("QuellinSystemOne.PQCarcarlistdel", "/car/Car_listDel.asp");
  pages.add<PQCarcarsearchcon>("QuellinSystemOne.PQCarcarsearchcon", "/car/car_SearchCondition.asp", runtime::PageKind::View);
  // This address differs from the one above by just the "ch" of Search, so the two are easily
  // confused.
  pages.add<PQCarcarsearcondi>("QuellinSystemOne.PQCarcarsearcondi", "/car/car_SearCondition.asp");
}

}  // namespace lumora::vehicles::records
