// The table frame of the desk lists.
#include "desk/templates/desk_list.h"

namespace lumora::desk::templates {

std::string listTableTop(std::string_view title, int span) {
  return "<table align=\"center\" width=\"100%\" bgcolor=\"#FFFFFF\" border=\"1\" "
         "bordercolordark=\"#ffffff\" bordercolorlight=\"#C0C0C0\" cellspacing=\"0\">\n"
         "<tr bgcolor=\"#336699\" height=\"23\"><td colspan=\"" +
         std::to_string(span) + "\"><font color=\"#FFFFFF\">&nbsp;<img src=\"images/arrow1.gif\">&nbsp;" +
         std::string(title) + "</font></td></tr>\n";
}

}  // namespace lumora::desk::templates
