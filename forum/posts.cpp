// The shared rules of forum posts.
#include "forum/posts.h"


#include "platform/value/vb.h"
#include "platform/value/whole.h"
#include "runtime/access/accounts.h"
#include "runtime/files/own_pictures.h"
#include "runtime/output/picture_listing.h"
#include "runtime/text/html.h"

namespace lumora::forum {

runtime::PictureDraft readPostPictures(runtime::PageContext& ctx, std::string_view text) {
  return runtime::readPictures(ctx, runtime::kForumPictures, {text});
}

void dropPostPictures(runtime::PageContext& ctx, const std::vector<long long>& posts, std::vector<std::string>& freed) {
  for (const long long post : posts)
    for (std::string& name : runtime::dropPictures(ctx, Value(post), runtime::kForumPictures.sources))
      freed.push_back(std::move(name));
}

void registerPostPictures(runtime::PageRegistry& pages) {
  // Every signed-in staff member reads the forum.
  pages.addFileListing("forum.postPictures",
                       runtime::pictureListing(runtime::kForumPictures, [](runtime::PageContext& ctx) {
                         const bool staff =
                             ctx.session.get("islongin").toText() == "true" && !ctx.session.get("UserName").isBlank();
                         return runtime::PictureReaders{staff ? runtime::PictureReaders::Reach::Everyone
                                                              : runtime::PictureReaders::Reach::Nobody};
                       }));
}

long long requireWhole(const Value& v) {
  const auto n = whole::read(v, whole::kSigned32);
  if (!n) throw VbError(vberr::kTypeMismatch, "类型不匹配");
  return *n;
}

Board settleBoard(runtime::PageContext& ctx, Remember what) {
  Board b;
  b.number = ctx.request["typeno"].toText();
  if (b.number.empty()) b.number = ctx.session["forumtypeno"].toText();
  ctx.session.set("forumtypeno", Value(b.number));
  if (what == Remember::NumberAndName) {
    b.name = ctx.request["fdforumname"].toText();
    if (b.name.empty()) b.name = ctx.session["fdforumname"].toText();
    ctx.session.set("fdforumname", Value(b.name));
  }
  return b;
}

bool mayDelete(runtime::PageContext& ctx, const Value& moderator) {
  if (ctx.session["UserName"].toText() == "sa") return true;
  const std::string m = moderator.isNull() ? std::string() : moderator.toText();
  return !m.empty() && runtime::isSessionAccount(ctx, m);
}

long long postedFace(const Value& posted) {
  const auto n = whole::read(posted, whole::kSigned32);
  return n && *n >= 0 && *n <= 21 ? *n : 0;
}

Message postedMessage(std::string_view posted) {
  Message m;
  for (const char32_t c : vb::decodeUtf8(posted)) m.size += c >= 0x10000 ? 2 : 1;
  std::size_t from = posted.find_first_not_of(' ');
  if (from == std::string_view::npos) return m;
  const std::size_t to = posted.find_last_not_of(' ');
  m.text = std::string(posted.substr(from, to - from + 1));
  return m;
}

Date ageBoundary(const Date& now, long long days) {
  // Day boundaries crossed: the limit 1 keeps today, 2 yesterday as well.
  return Date::fromDayNumber(now.dayNumber() - days + 1);
}

std::string shownDate(const Value& v) {
  if (v.isEmpty() || v.isNull()) return {};
  if (v.kind() == Value::Kind::Date) return vb::formatGeneral(v.toDate());
  if (const auto d = Date::parse(v.toText())) return vb::formatGeneral(*d);
  return v.toText();
}

std::string authorLink(const Value& account, const Value& name) {
  return "<a href=\"Search_Result.asp?UserID=" + html::attr(url::param(account)) + "\" title=\"搜索 “" +
         html::attr(name) + "” 发表的所有文章\">" + html::text(name) + "</a>";
}

}  // namespace lumora::forum

#include "runtime/frame/startup.h"

namespace lumora::forum {
void startUp(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx, "PQdbconn2I_init");
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
}
}  // namespace lumora::forum
