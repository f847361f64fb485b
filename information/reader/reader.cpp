// The shared parts of the information reader.
#include "information/reader/reader.h"

#include "information/values.h"
#include "platform/value/vb.h"
#include "runtime/frame/lookups.h"
#include "runtime/frame/startup.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"

namespace lumora::information::reader {

// Holds the start-up, the class lookups and the markup pieces from which the reader pages are put
// together. startup() comes first in a page, since the later parts work on the connection it
// prepares. loadClasses() reads classes and subclasses once into a ClassSet, whose methods then
// answer from memory. The title, link and date helpers return strings and write nothing, so a page
// decides itself when its output begins.
void startup(runtime::PageContext& ctx, Folder folder, StaffIncludes staff) {
  if (folder == Folder::Public) return runtime::PQInfdbconn2I_init(ctx);
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (staff.myconfig) runtime::PQmyconfigI_init(ctx);
  if (staff.htfunction) runtime::PQhtfunctionI_init(ctx);
}

long long pageSize(const runtime::PageContext& ctx, Folder folder) {
  return folder == Folder::Public ? 9 : runtime::search::rowsPerPage(ctx);
}

// The pointer leads into the set's own vector, so it holds only while the set lives and its rows
// are not changed. An unknown key gives nullptr, which the caller must test.
const db::Row* ClassSet::classOf(long long key) const {
  for (const db::Row& c : classes)
    if (c["ClassID"].toInt64() == key) return &c;
  return nullptr;
}

const db::Row* ClassSet::subclassOf(long long key) const {
  for (const db::Row& s : subclasses)
    if (s["SubClassID"].toInt64() == key) return &s;
  return nullptr;
}

std::vector<const db::Row*> ClassSet::subclassesOf(long long classKey) const {
  std::vector<const db::Row*> out;
  // find() is used because operator[] would add an entry and cannot be called on a const map. A
  // class without subclasses gives an empty list.
  const auto found = ofClass.find(classKey);
  if (found == ofClass.end()) return out;
  for (std::size_t i : found->second) out.push_back(&subclasses[i]);
  return out;
}

ClassSet loadClasses(db::Connection& db) {
  ClassSet set;
  for (const auto& row : db.query("SELECT ClassID, Class FROM OA_Infor_Class ORDER BY ClassID"))
    set.classes.push_back(row);
  for (const auto& row :
       db.query("SELECT SubClassID, ClassID, SubClass FROM OA_Infor_SubClass ORDER BY SubClassID")) {
    // The position is taken before the row is appended, so size() is the index the row is about to
    // get: the third row, with ClassID 5, puts 2 into ofClass[5]. A row with a blank ClassID can
    // still be found by its key but belongs to no class.
    if (!row["ClassID"].isBlank()) set.ofClass[row["ClassID"].toInt64()].push_back(set.subclasses.size());
    set.subclasses.push_back(row);
  }
  return set;
}

std::optional<long long> optionalKey(const Value& v) {
  // Blanks alone count as missing, while "12" gives 12 and "abc" throws in requireWhole.
  if (vb::trim(v.toText()).empty()) return std::nullopt;
  return requireWhole(v);
}

std::string articleHref(const Value& articleId) {
  // Passing the key through a number lets nothing but digits and a sign into the quoted script
  // argument.
  return "javascript:popwin2('list.asp?id=" + std::to_string(articleId.toInt64()) + "')";
}

// The anchor stays open: the caller adds the text and the closing tag.
std::string articleLinkStart(const db::Row& article, std::string_view tipAttribute) {
  return "<a href=\"" + articleHref(article["ArticleID"]) + "\" onmouseover=\"showPopupText\" " +
         std::string(tipAttribute) + "=\"" + html::attr(article["title"]) + "\">";
}

std::string shortTitle(std::string_view title) {
  // A title of exactly 16 characters stays whole; one of 17 becomes its first 16 and three dots.
  if (vb::len(title) <= 16) return std::string(title);
  return vb::left(title, 16) + "...";
}

std::string listDate(const Value& updateTime, const Date& now, std::string_view otherColour) {
  std::optional<Date> d;
  // A true date value is taken as it is and a text is parsed. A blank or unreadable value leaves d
  // empty and ends in "".
  if (updateTime.kind() == Value::Kind::Date) d = updateTime.toDate();
  else if (!updateTime.isBlank()) d = Date::parse(vb::trim(updateTime.toText()));
  if (!d) return {};
  // Year, month and day are compared one by one, so the time of day plays no part.
  const bool today = d->year == now.year && d->month == now.month && d->day == now.day;
  return "<font color=\"" + std::string(today ? "red" : otherColour) + "\">" + std::to_string(d->month) + "月" +
         std::to_string(d->day) + "日</font>";
}

std::string hotBoxBody(runtime::PageContext& ctx, HotStyle style) {
  // The index on (hits, ArticleID) gives the ten in order.
  const db::Recordset hot = ctx.db().query(
      "SELECT ArticleID, title, hits, IsImg FROM OA_Infor_Article ORDER BY hits DESC, ArticleID DESC LIMIT 10");
  if (hot.eof()) return "无更新资讯";
  std::string o;
  for (const auto& a : hot) {
    // An article without a count shows 0, because a blank is not converted.
    const std::string hits = std::to_string(a["hits"].isBlank() ? 0 : a["hits"].toInt64());
    o += "<font face=\"Wingdings\" color=\"#336699\" size=\"2\">v</font>";
    // In the home style the count and the picture mark lie inside the link; in the class list the
    // link ends after the title.
    if (style == HotStyle::Home) {
      o += "&nbsp;" + articleLinkStart(a, "alt") + html::text(shortTitle(a["title"].toText())) +
           "&nbsp;【<font color=\"red\">" + hits + "</font>】";
      if (a["IsImg"].toText() == "1") o += "【图】";
      o += "</a><br>\n";
    } else {
      o += articleLinkStart(a, "alt") + html::text(shortTitle(a["title"].toText())) + "</a> [<font color=\"red\">" +
           hits + "</font>]<br>\n";
    }
  }
  return o;
}

// Title and body are inserted unencoded, so callers encode any stored text before they pass it.
std::string box(std::string_view title, const std::string& body) {
  return "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\">\n"
         "<tr><td bgcolor=\"#336699\"><b><font color=\"#FFFFFF\">" + std::string(title) + "</font></b></td></tr>\n"
         "<tr><td bgcolor=\"#f2f8ff\" style=\"line-height: 150%\">" + body + "</td></tr>\n</table>\n";
}

std::string displayName(runtime::PageContext& ctx, const Value& account) {
  return runtime::showusername(ctx, account).toText();
}

}  // namespace lumora::information::reader
