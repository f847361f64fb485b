// The page table of the help-desk flow templates (QuellinSystemOne).
#include "helpdesk/templates/pages.h"

#include "runtime/frame/page_registry.h"

namespace lumora::helpdesk::templates {

// Ties the flow-template pages to their registered names and paths. The list leads to the template
// form and, through QA_ModelDis.asp, to the chart of steps; the forms post to the Do pages. Both
// deletes run prompt, wait page, delete page, and just the prompts and wait pages are marked
// Outsiders, while the delete pages themselves check the right CHKQAA09.
void registerSystemOne(runtime::PageRegistry& pages) {
  pages.add<PQHelqafilemodell>("QuellinSystemOne.PQHelqafilemodell", "/HelpDesk/QA_FileModelList.asp");
  pages.add<PQHelqafilemodel>("QuellinSystemOne.PQHelqafilemodel", "/HelpDesk/QA_FileModel.asp");
  // The digits do not give the order of use: d4 saves, d2 asks, d3 forwards the key and plain d
  // deletes.
  pages.add<PQHelqafilemodeld4>("QuellinSystemOne.PQHelqafilemodeld4", "/HelpDesk/QA_FileModelDo.asp");
  pages.add<PQHelqafilemodeld2>("QuellinSystemOne.PQHelqafilemodeld2", "/HelpDesk/QA_FileModelDelAlert.asp", runtime::Reach::Outsiders);
  pages.add<PQHelqafilemodeld3>("QuellinSystemOne.PQHelqafilemodeld3", "/HelpDesk/QA_FileModelDelWait.asp", runtime::Reach::Outsiders);
  pages.add<PQHelqafilemodeld>("QuellinSystemOne.PQHelqafilemodeld", "/HelpDesk/QA_FileModelDel.asp");
  pages.add<PQHelqamodel>("QuellinSystemOne.PQHelqamodel", "/HelpDesk/QA_Model.asp");
  pages.add<PQHelqamodeldis>("QuellinSystemOne.PQHelqamodeldis", "/HelpDesk/QA_ModelDis.asp");
  pages.add<PQHelqamodeldo>("QuellinSystemOne.PQHelqamodeldo", "/HelpDesk/QA_ModelDo.asp");
  pages.add<PQHelqamodeldelal>("QuellinSystemOne.PQHelqamodeldelal", "/HelpDesk/QA_ModelDelAlert.asp", runtime::Reach::Outsiders);
  pages.add<PQHelqamodeldelwa>("QuellinSystemOne.PQHelqamodeldelwa", "/HelpDesk/QA_ModelDelWait.asp", runtime::Reach::Outsiders);
  pages.add<PQHelqamodeldel>("QuellinSystemOne.PQHelqamodeldel", "/HelpDesk/QA_ModelDel.asp");
}

}  // namespace lumora::helpdesk::templates
