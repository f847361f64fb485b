// Deletes the articles ticked on the maintenance list, each with its
// attachment rows, picture records and files. Every key is checked before
// anything goes, and the deletes are one transaction: one article the user
// may not delete stops the whole list.
#include <string>
#include <vector>

#include "information/article_removal.h"
#include "information/articles/article_rights.h"
#include "information/articles/pages.h"
#include "information/values.h"
#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::information::articles {
namespace {

[[noreturn]] void box(runtime::PageContext& ctx, std::string_view message) {
  runtime::messageBoxURL(ctx, 1, message, "information/OA_InforList.asp");
}

}  // namespace

void PQInfmulinfordel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const ArticleRights rights = articleRights(ctx);
  if (!rights.maintains()) runtime::endPage();
  const std::string list = ctx.request["dellist"].toText();
  if (list.empty()) runtime::endPage();

  // Empty items and items that are no number are passed over; a key that
  // names no article is skipped.
  std::vector<Value> keys;
  for (const std::string& item : vb::split(list, "*")) {
    const auto key = whole::read(Value(item), whole::kSigned);
    if (!key) continue;
    const db::Recordset a = ctx.db().query("SELECT UserName FROM OA_Infor_Article WHERE ArticleID = ?", {*key});
    if (a.eof()) continue;
    if (!rights.mayChange(ctx, a["UserName"])) box(ctx, "对不起，您没有删除该记录的权限！");
    keys.emplace_back(*key);
  }
  if (keys.empty()) box(ctx, "您要删除的记录已经不存在！");

  std::string marks;
  for (std::size_t i = 0; i < keys.size(); ++i) marks += i == 0 ? "?" : ", ?";
  RemovedArticles removed;
  {
    auto tx = ctx.db().begin();
    removed = removeArticles(ctx, "ArticleID IN (" + marks + ")", keys);
    tx.commit();
  }
  removeArticleFiles(ctx, removed.files);
  if (removed.articles == 0) box(ctx, "您要删除的记录已经不存在！");
  box(ctx, "成功删除选中资讯！");
}

}  // namespace lumora::information::articles
