// Deletes the ticked knowledge-base entries with their file rows and
// recorded pictures in one transaction; the files go after the commit, so a
// failure deletes nothing and removes no file. Keys that name no entry are
// passed over; the requests' marks stay.
#include "helpdesk/knowledge/pages.h"

#include <set>
#include <string>
#include <vector>

#include "helpdesk/knowledge/knowledge.h"
#include "helpdesk/request_purge.h"
#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::helpdesk::knowledge {
namespace {

constexpr std::string_view kList = "HelpDesk/QA_Knowledge.asp";

// The keys of the list, each once: items of ASCII digits only.
std::vector<long long> keysOf(const std::string& list) {
  std::vector<long long> keys;
  std::set<long long> seen;
  for (const std::string& item : vb::split(list, "*")) {
    const std::optional<long long> key = whole::read(item, whole::kKey);
    if (key && seen.insert(*key).second) keys.push_back(*key);
  }
  return keys;
}

}  // namespace

void PQHelmulkbdel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx, "PQdbconn2I_init");
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const std::string list = ctx.request["dellist"].toText();
  if (list.empty() || !runtime::haspower(ctx, kKnowledgeRight)) runtime::endPage();
  auto& db = ctx.db();
  std::vector<std::string> files;
  long long deleted = 0;
  {
    auto tx = db.begin();
    for (const long long key : keysOf(list)) {
      if (db.execute("DELETE FROM QA_Knowledge WHERE QAID = ?", {key}) == 0) continue;
      ++deleted;
      for (const db::Row& f : db.query("SELECT FileName FROM QA_DocAttachments WHERE DOCID = ?", {key}))
        files.push_back(f["FileName"].toText());
      db.execute("DELETE FROM QA_DocAttachments WHERE DOCID = ?", {key});
      // Its own pictures go, unless another record still shows them.
      for (std::string& name : runtime::dropPictures(ctx, Value(key), runtime::kKnowledgePictures.sources))
        files.push_back(std::move(name));
    }
    tx.commit();
  }
  removePurgedFiles(ctx, files);
  if (deleted == 0) runtime::messageBoxURL(ctx, 1, "对不起，您要删除的知识库内容已经不存在。", kList, runtime::kWholeReturn);
  runtime::messageBoxURL(ctx, 1, "成功删除选中知识库中内容！", kList, runtime::kWholeReturn);
}

}  // namespace lumora::helpdesk::knowledge
