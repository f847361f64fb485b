// The material save: adds the posted material, or rewrites the ten form
// columns of the one named by BOID, then answers through the message box.
// Values are checked before the write, since the embedded database would
// store what the columns cannot hold; a material that has gone since the
// form was opened is reported, never stored again under a new key.
#include "library/catalogue/pages.h"

#include "library/key_list.h"
#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::library::catalogue {
namespace {

constexpr std::string_view kBack = "book/BOOK_list.asp";

// The text columns and the characters each holds.
constexpr std::pair<std::string_view, long long> kWidths[] = {
    {"BookCode", 30}, {"BookName", 25}, {"PubName", 50}, {"Author", 50},
    {"VerCode", 50},  {"VerNumber", 50}, {"Status", 1}};

// The whole number a count or key field holds, or the failure the column
// would give.
long long wholeNumberOf(const Value& posted, long long most) {
  const auto n = whole::read(posted.toText(), whole::kSigned32);
  if (!n) throw VbError(vberr::kTypeMismatch, "类型不匹配");
  if (*n > most || *n < -most) throw VbError(vberr::kOverflow, "溢出");
  return *n;
}

void checkWidths(const Request& rq) {
  for (const auto& [column, width] : kWidths)
    if (vb::len(rq[column].toText()) > width)
      throw VbError(vberr::kInvalidCall, std::string(column) + " 超过 " + std::to_string(width) + " 个字符");
}

void answer(runtime::PageContext& ctx, std::string_view msg) {
  runtime::messageBoxURL(ctx, 1, msg, kBack);
  runtime::endPage();
}

}  // namespace

void PQBoobookinfordo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKBOO01")) runtime::endPage();
  const Request& rq = ctx.request;
  const long long typeId = wholeNumberOf(rq["TypeID"], 2147483647LL);
  const long long number = wholeNumberOf(rq["Number"], 999999);
  checkWidths(rq);
  const auto text = [&](std::string_view name) { return Value(rq[name].toText()); };
  std::vector<Value> values = {text("BookCode"), typeId,          text("BookName"),  text("PubName"), text("Author"),
                               text("VerCode"),  text("VerNumber"), text("Status"), text("Content"), number};

  if (rq["BOID"].toText().empty()) {
    values.push_back(Value(ctx.now()));
    ctx.db().execute(
        "INSERT INTO Book_List (BookCode, TypeID, BookName, PubName, Author, VerCode, VerNumber, Status, Content,"
        " Number, RegDate, LendNumber) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
        values);
    answer(ctx, "新建资料信息成功");
  }
  values.push_back(wholeNumberOf(rq["BOID"], 2147483647LL));
  const long long changed = ctx.db().execute(
      "UPDATE Book_List SET BookCode = ?, TypeID = ?, BookName = ?, PubName = ?, Author = ?, VerCode = ?,"
      " VerNumber = ?, Status = ?, Content = ?, Number = ? WHERE BOID = ?",
      values);
  answer(ctx, changed > 0 ? "更新资料信息成功" : "该资料不存在，可能已被删除！");
}

}  // namespace lumora::library::catalogue
