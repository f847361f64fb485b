// The quick search and the customer cell of the request lists.
#include "helpdesk/request_lists.h"

#include <algorithm>

#include "runtime/text/html.h"

namespace lumora::helpdesk {

runtime::search::Criteria withoutRepeats(runtime::search::Criteria terms) {
  runtime::search::Criteria out;
  for (auto& t : terms)
    if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(std::move(t));
  return out;
}

std::string customerLink(const Value& name, const Value& account) {
  const std::string address =
      "../Usr_InfoDetail.asp?id=" + url::param(account) + "&CurrentUsrID=ZQ_Customer&TableType=C";
  const std::string open = "window.open('" + js::str(address) +
                           "','','resizable=yes,top=110,left=180, width=350, height=380, scrollbars=yes, toolbar=no')";
  return "<a style=\"color:blue;text-decoration:none;cursor:pointer\" onclick=\"" + html::attr(open) + "\">&nbsp;" +
         html::text(name) + "［" + html::text(account) + "］&nbsp;</a>";
}

}  // namespace lumora::helpdesk
