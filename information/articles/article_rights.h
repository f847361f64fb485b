// Who maintains which article. CHKIFM02 changes and deletes every article,
// CHKIFM03 those saved last by the user; either opens the maintenance
// pages. The list, the form, the save and the multi-delete test the same
// rule.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::information::articles {

struct ArticleRights {
  bool all = false;  // CHKIFM02
  bool own = false;  // CHKIFM03
  bool maintains() const { return all || own; }
  // Whether the user may change or delete an article saved last by `owner`.
  bool mayChange(runtime::PageContext& ctx, const Value& owner) const;
};

// Both rights, each asked once for the request.
ArticleRights articleRights(runtime::PageContext& ctx);

}  // namespace lumora::information::articles
