// The way back to a template's chart.
#include "documents/templates/work_points.h"

#include "runtime/text/html.h"

namespace lumora::documents::templates {

std::string chartAddress(std::string_view templateKey, std::string_view templateName) {
  return "OD_ModelDis.asp?ODID=" + url::param(templateKey) + "&ModelName=" + url::param(templateName);
}

}  // namespace lumora::documents::templates
