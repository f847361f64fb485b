// Saves the media entry form for holders of CHKSYS08: a new entry, or the
// existing one; an edit whose entry has gone stores nothing and says so.
// Every value is checked before the statement, so both engines store or
// refuse alike.
#include "media/library/pages.h"

#include "platform/value/value.h"
#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::media::library {
namespace {

constexpr std::string_view kBack = "VideoList.asp";

[[noreturn]] void answer(runtime::PageContext& ctx, std::string_view msg) {
  runtime::messageBoxURL(ctx, 0, msg, kBack);
}

// A whole number of the request as its column holds it.
long long wholeValue(const Request& rq, std::string_view name, const whole::Rules& rules) {
  const auto n = rq.number(name, rules);
  if (!n) throw VbError(vberr::kTypeMismatch, "Type mismatch");
  return *n;
}

void checkWidth(const Request& rq, std::string_view name, std::size_t width) {
  if (vb::len(rq[name].toText()) > static_cast<long long>(width))
    throw VbError(vberr::kInvalidCall, std::string(name) + " 超过 " + std::to_string(width) + " 个字符");
}

}  // namespace

void PQvideoinfordo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, std::string(kMediaRight))) runtime::endPage();
  const Request& rq = ctx.request;
  const std::string mode = rq["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();
  const long long key = mode == "edit" ? wholeValue(rq, "ZQID", whole::kSigned) : 0;
  const long long type = wholeValue(rq, "MediaType", whole::kSigned32);
  const long long order = wholeValue(rq, "OrderNumber", whole::kSigned32);
  checkWidth(rq, "VideoName", 255);
  checkWidth(rq, "FromURL", 500);
  checkWidth(rq, "BoFangType", 1);
  const std::vector<Value> values{type, rq["BoFangType"], rq["VideoName"], rq["FromURL"], order};
  if (mode == "add") {
    ctx.db().execute(
        "INSERT INTO ZQ_Video (MediaType, BoFangType, VideoName, FromURL, OrderNumber) VALUES (?, ?, ?, ?, ?)", values);
    answer(ctx, "新建在线播放文件成功");
  }
  std::vector<Value> update = values;
  update.push_back(key);
  if (ctx.db().execute("UPDATE ZQ_Video SET MediaType = ?, BoFangType = ?, VideoName = ?, FromURL = ?, OrderNumber = ?"
                       " WHERE ZQID = ?",
                       update) == 0)
    answer(ctx, "该在线播放文件不存在，可能已被删除！");
  answer(ctx, "更新在线播放文件成功");
}

}  // namespace lumora::media::library
