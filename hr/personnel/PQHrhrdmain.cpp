// The personnel dictionaries under four tabs: native places, ethnic
// groups, political statuses and professional titles, each its own editor.
// The page is static; each editor checks the session and the right itself.
#include "hr/personnel/dictionary_tabs.h"
#include "hr/personnel/pages.h"

namespace lumora::hr::personnel {

void PQHrhrdmain::I_init(runtime::PageContext& ctx) {
  static const Tab kTabs[] = {
      {"籍贯字典", "HR_DictionaryEdit.asp?CurrentType=1"},
      {"民族字典", "HR_DictionaryEdit.asp?CurrentType=2"},
      {"政治面貌字典", "HR_DictionaryEdit.asp?CurrentType=3"},
      {"职称字典", "HR_DictionaryEdit.asp?CurrentType=4"},
  };
  writeTabFrame(ctx, kTabs);
}

}  // namespace lumora::hr::personnel
