// Stores the card the card form posts: a new card, or the edit of one of
// the user's own cards. The class must be one of the user's own classes.
#include "desk/cards/pages.h"

#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::desk::cards {
namespace {

// Checks a posted card and writes it as an INSERT or an UPDATE. I_init settles mode, key, class
// and birthday in that order, all before the first write, so a refused post changes nothing. It
// counts on messageBoxURL and endPage not returning, since the code after them uses key and class
// without a further test. birthdayOf takes February's length from isLeap: 2000 is a leap year,
// 1900 is not.
bool isLeap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The birthday of the three boxes; a day that does not exist fails as the
// date conversion does, before anything is written.
Date birthdayOf(const std::string& y, const std::string& m, const std::string& d) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const auto year = whole::read(y, whole::kKey), month = whole::read(m, whole::kKey), day = whole::read(d, whole::kKey);
  // The order of the tests matters: each number must be present before it is read, and the month
  // must be 1 to 12 before it indexes kDays. 29 February passes for 2024 and fails for 2023; the
  // year 85 fails because it is below 100.
  const bool ok = year && month && day && *year >= 100 && *year <= 9999 && *month >= 1 && *month <= 12 &&
                  *day >= 1 && *day <= (*month == 2 && isLeap(*year) ? 29 : kDays[*month - 1]);
  if (!ok) throw VbError(vberr::kTypeMismatch, "类型不匹配: 'CDate'");
  return Date{static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day), 0, 0, 0};
}

constexpr std::string_view kList = "AddressListList.asp";

}  // namespace

void PQaddresslistinfo2::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const Request& rq = ctx.request;
  const std::string mode = rq["AddOrEdit"].toText();
  const Value owner = ctx.session.get("UserName");
  // Set only for an edit, which is also the only mode that reaches the UPDATE.
  std::optional<long long> key;
  if (mode == "edit") {
    key = whole::read(rq["ZQID"], whole::kFormKey);
    if (!key || ctx.db().query("SELECT ZQID FROM ZQ_AddressList WHERE ZQID = ? AND UserName = ?", {*key, owner}).eof())
      runtime::messageBoxURL(ctx, 0, "对不起，您要修改的记录不存在。", kList, {.page = "MessageboxUrl.asp"});
  } else if (mode != "add") {
    runtime::endPage();
  }
  // A card is filed only under a class of its own owner.
  const auto cls = whole::read(rq["CardClass"], whole::kFormKey);
  if (!cls || ctx.db().query("SELECT OAID FROM OA_CardClass WHERE OAID = ? AND UserName = ?", {*cls, owner}).eof())
    runtime::messageBoxURL(ctx, 0, "对不起，您选择的名片类别不存在。", kList, {.page = "MessageboxUrl.asp"});
  const std::string y = rq["byear"].toText(), m = rq["bmonth"].toText(), d = rq["bDay"].toText();
  // All three boxes must be filled. With 1985, an empty month and 7, the birthday counts as not
  // given and raises no error.
  const bool withBirthday = !y.empty() && !m.empty() && !d.empty();
  const Value birthday = withBirthday ? Value(birthdayOf(y, m, d)) : Value::null();
  // These eleven values follow the column order of both statements below, so a field added or
  // moved here must be changed in both.
  const std::vector<Value> fields{rq["Name"].toText(),   owner,                   rq["Sex"].toText(),
                                  rq["Telphone"].toText(), rq["Mobile"].toText(),   rq["BP"].toText(),
                                  rq["Email"].toText(),  rq["Address"].toText(),  *cls,
                                  rq["ZIP"].toText(),    rq["Remark"].toText()};
  // Birthday is the twelfth column and is always written, as null when not given. The message box
  // ends the branch, so an insert does not run on into the update.
  if (mode == "add") {
    std::vector<Value> params = fields;
    params.push_back(birthday);
    ctx.db().execute(
        "INSERT INTO ZQ_AddressList (Name, UserName, Sex, Telphone, Mobile, BP, Email, Address, CardClass, ZIP,"
        " Remark, Birthday) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        params);
    runtime::messageBoxURL(ctx, 0, "新建联系人成功", kList);
  }
  std::vector<Value> params = fields;
  // The extra SET and its value go in together, ahead of key and owner: 14 parameters with a
  // birthday, 13 without. When none is given, the stored birthday stays.
  std::string birthdaySet;
  if (withBirthday) {
    birthdaySet = ", Birthday = ?";
    params.push_back(birthday);
  }
  params.push_back(*key);
  params.push_back(owner);
  // No row changed means that the card went after the check above; the user gets the same message
  // as there.
  if (ctx.db().execute(
          "UPDATE ZQ_AddressList SET Name = ?, UserName = ?, Sex = ?, Telphone = ?, Mobile = ?, BP = ?, Email = ?,"
          " Address = ?, CardClass = ?, ZIP = ?, Remark = ?" + birthdaySet + " WHERE ZQID = ? AND UserName = ?",
          params) == 0)
    runtime::messageBoxURL(ctx, 0, "对不起，您要修改的记录不存在。", kList, {.page = "MessageboxUrl.asp"});
  runtime::messageBoxURL(ctx, 0, "更新联系人成功", kList);
}

}  // namespace lumora::desk::cards
