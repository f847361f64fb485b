// Stores one day of the user's work log as the daily form posts it: the
// day's items missing from the post go, the carried ones are rewritten, the
// new ones are added, and attachments are stored, replaced or dropped. The
// rows change in one transaction; new files get fresh names, so an old file
// is removed only once the rows no longer name it.
#include "workplan/logs/pages.h"

#include <set>
#include <string>
#include <vector>

#include "runtime/files/attachment_store.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "runtime/files/upload.h"
#include "workplan/logs/log_records.h"

namespace lumora::workplan::logs {
namespace {

constexpr std::string_view kGone = "修改的日志已经不存在！";
constexpr std::string_view kStale = "对不起，该日的工作日志已被修改，请重新打开后再保存！";

class DaySave {
 public:
  DaySave(runtime::PageContext& ctx, runtime::UpLoadClass& up, std::string user, const Date& day)
      : ctx_(ctx), up_(up), user_(std::move(user)), day_(day), key_(dayKey(day)) {}

  void run(runtime::FileChanges& files) {
    const std::vector<std::string>& names = *up_.FormItem;
    std::set<long long> carried;
    for (std::size_t i = 1; i < names.size(); ++i) {
      if (!isItemField(names[i])) continue;
      const Value id = up_.Form(names[i]);
      if (!id.isBlank()) carried.insert(id.toInt64());
    }
    for (const auto& row : ctx_.db().query(
             "SELECT OAID, FileName FROM OA_WorkLog WHERE UserName = ? AND LogDate = ?", {user_, key_})) {
      if (carried.count(row["OAID"].toInt64())) continue;
      files.release(row["FileName"].toText());
      ctx_.db().execute("DELETE FROM OA_WorkLog WHERE OAID = ?", {row["OAID"]});
    }
    for (std::size_t i = 1; i < names.size(); ++i) {
      if (!isItemField(names[i])) continue;
      const std::string n = names[i].substr(12);
      if (n == "0") continue;  // the form's hidden template
      storeItem(n, files);
    }
  }

 private:
  static bool isItemField(const std::string& name) {
    return name.size() >= 12 && iequals(std::string_view(name).substr(0, 12), "txtWorkLogID");
  }

  std::vector<Value> columns(const std::string& n) {
    return {user_, key_, up_.Form("PMID" + n).toInt64(), up_.Form("STime" + n).toInt32(),
            up_.Form("ETime" + n).toInt32(), up_.Form("Content" + n).toText()};
  }

  // Saves the item's file under a fresh name; "" when none was stored.
  std::string storeFile(const std::string& n, long long item, runtime::FileChanges& files) {
    const std::string field = "AFile" + n;
    const std::string name = logFileName(user_, item, up_.Form(field + "_Ext").toText());
    return runtime::placeUpload(ctx_, up_, field, name, files) ? name : std::string();
  }

  void setFile(long long item, const std::string& file, const Value& title) {
    ctx_.db().execute("UPDATE OA_WorkLog SET FileName = ?, FileTitle = ? WHERE OAID = ?", {file, title, item});
  }

  void storeItem(const std::string& n, runtime::FileChanges& files) {
    std::vector<Value> values = columns(n);
    const Value id = up_.Form("txtWorkLogID" + n);
    const Value title = up_.Form("FileDis" + n);
    if (id.isBlank()) {
      ctx_.db().execute("INSERT INTO OA_WorkLog (UserName, LogDate, ProID, STime, ETime, Content, FileName, FileTitle)"
                        " VALUES (?, ?, ?, ?, ?, ?, '', '')",
                        values);
      const long long item = ctx_.db().lastInsertId("OA_WorkLog").toInt64();
      if (const std::string file = storeFile(n, item, files); !file.empty()) setFile(item, file, title);
      return;
    }
    const long long item = id.toInt64();
    const db::Recordset rs = ctx_.db().query(
        "SELECT LogDate, FileName FROM OA_WorkLog WHERE OAID = ? AND UserName = ?", {item, user_});
    if (rs.eof()) throw runtime::Refusal{kGone};
    // An item brought over from another day must be changeable there too.
    if (rs["LogDate"].toText() != key_ && !mayChangeDay(ctx_, user_, dayOfKey(rs["LogDate"].toText())))
      throw runtime::Refusal{kPastWindow};
    values.push_back(item);
    ctx_.db().execute("UPDATE OA_WorkLog SET UserName = ?, LogDate = ?, ProID = ?, STime = ?, ETime = ?, Content = ?"
                      " WHERE OAID = ?",
                      values);
    const std::string old = rs["FileName"].toText();
    const bool replace = up_.Form("delfile" + n).toText() == "on";
    if (!old.empty() && !replace) return;  // the stored file stays; a sent one is ignored
    const std::string file = storeFile(n, item, files);
    if (file.empty() && old.empty()) return;
    setFile(item, file, file.empty() ? Value("") : title);
    files.release(old);
  }

  static Date dayOfKey(const std::string& key) {
    if (key.size() != 8) throw VbError(vberr::kTypeMismatch, "Type mismatch");
    return Value(key.substr(0, 4) + "-" + key.substr(4, 2) + "-" + key.substr(6, 2)).toDate();
  }

  runtime::PageContext& ctx_;
  runtime::UpLoadClass& up_;
  std::string user_;
  Date day_;
  std::string key_;
};

}  // namespace

void PQWoroaworklogdo::I_init(runtime::PageContext& ctx) {
  runtime::UpLoadClass up = runtime::readSavePost(ctx, "../file/");
  const Value logDay = up.Form("LogDay");
  if (logDay.isBlank() || !up.FormItem) runtime::endPage();
  const std::string user = ctx.session.get("UserName").toText();
  const Date day = requestDay(logDay);

  runtime::saveWithFiles(ctx, [&](runtime::FileChanges& files) {
    // Checked inside the transaction, so the stamp read is the one replaced.
    if (!mayChangeDay(ctx, user, day)) throw runtime::Refusal{kPastWindow};
    if (up.Form("DayStamp").toText() != dayStamp(ctx, user, dayKey(day))) throw runtime::Refusal{kStale};
    DaySave(ctx, up, user, day).run(files);
  });
  runtime::messageBoxURL(ctx, 1, "工作日志保存成功！", "Workplan/OA_WorkLog.asp?LogDay=" + url::param(logDay));
}

}  // namespace lumora::workplan::logs
