// Saves the notice editor's post: a new notice, or a change of one of the
// organiser's own notices. Every value is checked before anything is
// written; then the short messages, the notice row with a fresh status
// list, its participant rows, its pictures and its files are one
// transaction, and the files follow its outcome.
#include "meetings/notices/pages.h"

#include <optional>
#include <string>
#include <vector>

#include "meetings/meeting_library.h"
#include "platform/value/vb.h"
#include "runtime/access/accounts.h"
#include "runtime/calendar/event_dates.h"
#include "runtime/calendar/participants.h"
#include "runtime/files/attachment_store.h"
#include "runtime/files/own_pictures.h"
#include "runtime/files/upload.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/lookups.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/messages/short_message.h"
#include "runtime/text/html.h"
#include "runtime/text/status_list.h"
#include "platform/value/whole.h"

namespace lumora::meetings::notices {
namespace {

namespace shortmsg = runtime::shortmsg;

constexpr std::string_view kGone = "对不起，您要修改的会议已经不存在。";

[[noreturn]] void badValue(std::string_view what) {
  throw VbError(vberr::kTypeMismatch, "Type mismatch: " + std::string(what));
}

// A text the column holds, counted in characters.
std::string fitting(const runtime::UpLoadClass& up, std::string_view field, long long width) {
  std::string v = up.Form(field).toText();
  if (vb::len(v) > width) throw db::DbError(db::kProviderError, "String or binary data would be truncated.");
  return v;
}

bool isAccountText(std::string_view s) {
  return !s.empty() && s.size() <= 50 &&
         s.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_") == std::string::npos;
}

// One participant of the list and, when it is to be told, the name its
// message carries.
struct Participant {
  std::string account;
  std::optional<std::string> messageName;
};

// The posted items in their order: an account, or a department key and "#"
// that stands for its staff (accounts "1" and "2"). Anything else would
// break the list's grammar and is refused.
std::vector<Participant> participantsOf(runtime::PageContext& ctx, const runtime::UpLoadClass& up) {
  const bool tell = up.Form("shortmsg").toText() == "on";
  std::vector<Participant> out;
  for (const std::string& item : vb::split(up.Form("CanYuRen").toText(), ";")) {
    if (item.empty()) continue;
    if (item.back() != '#') {
      if (!isAccountText(item)) badValue("participant");
      out.push_back({item, std::nullopt});
      // Only staff who may receive notices are told.
      if (tell && runtime::accountWith(ctx.db(), runtime::Standing::Staff, item))
        out.back().messageName = runtime::showusername(ctx, Value(item)).toText();
      continue;
    }
    const std::optional<long long> department = whole::read(item.substr(0, item.size() - 1), whole::kKey);
    if (!department) badValue("department");
    for (const auto& row : ctx.db().query("SELECT UserName, TureName FROM ZQ_UserInfor WHERE DepartMentID = ? AND " +
                                              runtime::standingSql(runtime::Standing::Staff) + " ORDER BY UserName",
                                          {*department}))
      out.push_back({row["UserName"].toText(), row["TureName"].toText()});
  }
  return out;
}

struct Times {
  std::vector<long long> parts;  // SYear ... EMinute
  std::string start, end;        // as posted, for the notice text
};

Times timesOf(const runtime::UpLoadClass& up) {
  static constexpr const char* kNames[] = {"SYear", "SMonth", "SDay", "SHour", "SMinute",
                                           "EYear", "EMonth", "EDay", "EHour", "EMinute"};
  std::vector<Value> v;
  for (const char* name : kNames) v.push_back(up.Form(name));
  if (!runtime::events::moment(v[0], v[1], v[2], v[3], v[4], 0) || !runtime::events::moment(v[5], v[6], v[7], v[8], v[9], 0))
    badValue("time");
  Times t;
  for (const Value& part : v) t.parts.push_back(part.toInt64());
  t.start = v[0].toText() + "." + v[1].toText() + "." + v[2].toText() + " " + v[3].toText() + ":" + v[4].toText();
  t.end = v[5].toText() + "." + v[6].toText() + "." + v[7].toText() + " " + v[8].toText() + ":" + v[9].toText();
  return t;
}

class NoticeSave {
 public:
  NoticeSave(runtime::PageContext& ctx, runtime::UpLoadClass& up) : ctx_(ctx), up_(up) {}

  // Checks everything the save will write; throws the error report.
  void check() {
    times_ = timesOf(up_);
    title_ = fitting(up_, "Title", 255);
    degree_ = fitting(up_, "ImpDegree", 1);
    host_ = fitting(up_, "ZhuChiRen", 100);
    recorder_ = fitting(up_, "ShuJiYuan", 50);
    kind_ = fitting(up_, "InOrOut", 1);
    place_ = fitting(up_, kind_ == "0" ? "saddress1" : "saddress2", 255);
    const Value posted = up_.Form("EOAID");
    if (!posted.isBlank()) key_ = posted_ = runtime::wholeNumber(posted);
    participants_ = participantsOf(ctx_, up_);
  }

  std::optional<long long> key() const { return posted_; }

  void run(runtime::FileChanges& files, const MeetingPictures& pictures) {
    key_ = posted_;  // a try made again starts from the post
    const std::string user = ctx_.session["UserName"].toText();
    // The update comes first: it holds the row, and a notice that is not the
    // user's, or has gone, is never written again under a new key.
    if (key_ && !update(user))
      runtime::msgSessionURL(ctx_, 1, kGone);
    sendMessages(user);
    if (!key_) insert(user);
    runtime::setParticipants(ctx_.db(), *key_, list_.text(),
                             times_.parts[5] * 10000 + times_.parts[6] * 100 + times_.parts[7],
                             runtime::minuteKey(Value(times_.parts[5]), Value(times_.parts[6]), Value(times_.parts[7]),
                                                Value(times_.parts[8]), Value(times_.parts[9])));
    pictures.list(ctx_, *key_);
    // A ticked stored file is named by its serial number alone, under this
    // notice; the posted file name and meeting key are never trusted.
    runtime::removeAttachments(ctx_, noticeFiles(), *key_, "SerialNumber", runtime::tickedValues(up_, "SerialNumber"),
                               files);
    runtime::storePostedFiles(ctx_, up_, noticeFiles(), *key_, files);
  }

 private:
  std::vector<Value> columns(const std::string& user) {
    list_ = runtime::RecipientList();
    for (const Participant& p : participants_) list_.add(p.account);
    std::vector<Value> v = {title_, up_.Form("MeetingDis").toText(), user, degree_, Date{ctx_.now().year,
                            ctx_.now().month, ctx_.now().day}, list_.text()};
    for (const long long part : times_.parts) v.emplace_back(part);
    v.insert(v.end(), {Value(host_), Value(recorder_), Value(kind_), Value(place_)});
    return v;
  }

  bool update(const std::string& user) {
    std::vector<Value> v = columns(user);
    v.insert(v.end(), {Value(*key_), Value(user)});
    return ctx_.db().execute(
               "UPDATE OA_MeetingReg SET Title = ?, MeetingDis = ?, RegMan = ?, ImpDegree = ?, RegTime = ?, CanYuRen = ?,"
               " SYear = ?, SMonth = ?, SDay = ?, SHour = ?, SMinute = ?, EYear = ?, EMonth = ?, EDay = ?, EHour = ?,"
               " EMinute = ?, ZhuChiRen = ?, ShuJiYuan = ?, InOrOut = ?, Address = ? WHERE OAID = ? AND RegMan = ?",
               v) > 0;
  }

  void insert(const std::string& user) {
    ctx_.db().execute(
        "INSERT INTO OA_MeetingReg (Title, MeetingDis, RegMan, ImpDegree, RegTime, CanYuRen, SYear, SMonth, SDay, SHour,"
        " SMinute, EYear, EMonth, EDay, EHour, EMinute, ZhuChiRen, ShuJiYuan, InOrOut, Address)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        columns(user));
    key_ = ctx_.db().lastInsertId("OA_MeetingReg").toInt64();
  }

  void sendMessages(const std::string& user) {
    const Date now = ctx_.now();
    const std::string notice = "您有会议需要参加.<br><br><b>时    间：</b>" + html::text(times_.start) + " — " +
                               html::text(times_.end) + "<br><br><b>会议主题：</b>" + html::text(title_);
    const std::string sender = ctx_.session["TureName"].toText();
    for (const Participant& p : participants_) {
      if (!p.messageName) continue;
      shortmsg::store(ctx_.db(),
                      {user, p.account,
                       shortmsg::content(shortmsg::header(shortmsg::Header::Notice, now, sender, *p.messageName), notice),
                       shortmsg::stamp(now)});
    }
  }

  runtime::PageContext& ctx_;
  runtime::UpLoadClass& up_;
  Times times_;
  std::string title_, degree_, host_, recorder_, kind_, place_;
  std::optional<long long> key_, posted_;
  std::vector<Participant> participants_;
  runtime::RecipientList list_;
};

}  // namespace

void PQMeemeetinginfor2::I_init(runtime::PageContext& ctx) {
  runtime::UpLoadClass up = runtime::readSavePost(ctx, "../file/");
  if (up.Form("CanYuRen").toText().empty()) {
    ctx.response.write("参与人不能为空");
    runtime::endPage();
  }
  NoticeSave save(ctx, up);
  save.check();
  saveMeetingWithPictures(ctx, MeetingBody::Notice, up, save.key(),
                          [&](runtime::FileChanges& files, const MeetingPictures& pictures) { save.run(files, pictures); });
  runtime::msgSessionURL(ctx, 1, "会议保存成功！");
}

}  // namespace lumora::meetings::notices
