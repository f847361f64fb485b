// The maintenance rights of the information articles.
#include "information/articles/article_rights.h"

#include "runtime/access/accounts.h"
#include "runtime/access/rights.h"

namespace lumora::information::articles {

// Answers per article from the two flags that articleRights read: the wide right passes any owner,
// while the own right needs an owner that is not blank and is the session's account.
bool ArticleRights::mayChange(runtime::PageContext& ctx, const Value& owner) const {
  if (all) return true;
  return own && !owner.isBlank() && runtime::isSessionAccount(ctx, owner.toText());
}

ArticleRights articleRights(runtime::PageContext& ctx) {
  ArticleRights r;
  r.all = runtime::haspower(ctx, "CHKIFM02");
  r.own = runtime::haspower(ctx, "CHKIFM03");
  return r;
}

}  // namespace lumora::information::articles
