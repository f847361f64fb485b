// The removal of help-desk requests: a fixed set of statements over the
// chosen requests, whatever their number.
#include "helpdesk/request_purge.h"

#include <algorithm>
#include <set>

#include "runtime/flows/record_flow.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/own_pictures.h"
#include "runtime/text/account_lists.h"

namespace lumora::helpdesk {
namespace {

// "?, ?, ..." for the values.
std::string marks(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += i == 0 ? "?" : ", ?";
  return out;
}

// The chosen requests' rows of QA_Manage, as a condition on its columns.
std::string requestCondition(const RequestSelection& s) {
  const std::string list = "(" + marks(s.values.size()) + ")";
  switch (s.by) {
    case RequestSelection::By::Types: return "ReqTypeID IN " + list;
    case RequestSelection::By::Customers: return "UserName IN " + list;
    case RequestSelection::By::Numbers: break;
  }
  return "QANumber IN " + list;
}

std::vector<Value> with(std::vector<Value> head, const std::vector<Value>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

}  // namespace

std::vector<Value> distinctItems(std::string_view starList) {
  std::vector<Value> items;
  // Text compared as the database compares it: letter case and trailing
  // blanks aside.
  std::set<std::string> seen;
  std::size_t from = 0;
  while (from <= starList.size()) {
    const std::size_t star = std::min(starList.find('*', from), starList.size());
    const std::string item(starList.substr(from, star - from));
    from = star + 1;
    if (!item.empty() && seen.insert(runtime::accountKey(item)).second) items.emplace_back(item);
  }
  return items;
}

PurgedRequests purgeRequests(runtime::PageContext& ctx, const RequestSelection& selection) {
  auto& db = ctx.db();
  PurgedRequests purged;
  if (selection.values.empty()) return purged;
  const std::vector<Value>& v = selection.values;
  const std::string requests = "SELECT QAID FROM QA_Manage WHERE " + requestCondition(selection);
  // Numbers name the flows and records directly, so rows left behind by a
  // request that has gone go with them.
  const std::string numbers = selection.by == RequestSelection::By::Numbers
                                  ? "(" + marks(v.size()) + ")"
                                  : "(SELECT QANumber FROM QA_Manage WHERE " + requestCondition(selection) + ")";
  const std::string records = "SELECT QAID FROM QA_Accept WHERE QANumber IN " + numbers;
  const Value module{std::string(kModule)};

  const std::string recordFiles = " FROM OA_XingWenAttach WHERE Module = ? AND SendOrAccept = 'A' AND XingWenID IN (" +
                                  records + ")";
  const std::string ownFiles = " FROM OA_XingWenAttach WHERE Module = ? AND SendOrAccept = 'S' AND XingWenID IN (" +
                               requests + ")";
  for (const std::string& from : {recordFiles, ownFiles})
    for (const db::Row& row : db.query("SELECT FileName" + from, with({module}, v)))
      purged.files.push_back(row["FileName"].toText());
  // Their own pictures go with them, unless another record still shows one.
  for (const std::string& from : {records, requests})
    for (const db::Row& row : db.query(from, v))
      for (std::string& name : runtime::dropPictures(
               ctx, row["QAID"], (from == records ? runtime::kRequestRecordPictures : runtime::kRequestPictures).sources))
        purged.files.push_back(std::move(name));
  db.execute("DELETE" + recordFiles, with({module}, v));
  db.execute("DELETE" + ownFiles, with({module}, v));
  db.execute("DELETE FROM QA_Accept WHERE QANumber IN " + numbers, v);
  runtime::record_flow::removeHandlersOfRecords(db, runtime::record_flow::kRequestFlow, numbers, v);
  db.execute("DELETE FROM QA_Sequence WHERE QANumber IN " + numbers, v);
  purged.requests = db.execute("DELETE FROM QA_Manage WHERE " + requestCondition(selection), v);
  return purged;
}

void removePurgedFiles(runtime::PageContext& ctx, const std::vector<std::string>& files) {
  for (const std::string& name : files) {
    if (name.empty()) continue;
    runtime::guard(ctx, "deletefile", [&] { runtime::deletefile(ctx, runtime::uploadPath(ctx, {name}).string()); });
  }
}

}  // namespace lumora::helpdesk
