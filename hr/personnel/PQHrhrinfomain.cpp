// One employee's record: the user record form for the account the request
// names, beside three of the dictionary editors. Tab 1 keeps its label and
// shows the ethnic-group editor, as this frame always has.
#include <string>

#include "hr/personnel/dictionary_tabs.h"
#include "hr/personnel/pages.h"
#include "runtime/text/html.h"

namespace lumora::hr::personnel {

void PQHrhrinfomain::I_init(runtime::PageContext& ctx) {
  const Request& rq = ctx.request;
  // Both values reach the form whole: "&", "#", "=" and blanks included.
  const std::string record = "../PeopleInfor.asp?AddOrEdit=" + url::param(rq["AddOrEdit"]) +
                             "&UserName=" + url::param(rq["UserName"]);
  const Tab tabs[] = {
      {"基本信息", html::attr(record)},
      {"合同信息", "HR_DictionaryEdit.asp?CurrentType=2"},
      {"政治面貌字典", "HR_DictionaryEdit.asp?CurrentType=3"},
      {"职称字典", "HR_DictionaryEdit.asp?CurrentType=4"},
  };
  writeTabFrame(ctx, tabs);
}

}  // namespace lumora::hr::personnel
