// What the pages of the information reader share. Each reader page is
// written once and served twice: in the public folder InforForWeb/, which
// needs no login, and in the staff folder information/, whose start-up
// checks the staff session. Links between reader pages are relative, so a
// reader stays in the folder he came in by.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "runtime/frame/page.h"

namespace lumora::information::reader {

enum class Folder { Public, Staff };

// The start-ups a reader page runs before its body: the public folder's
// connection without a login test, or the staff session check and
// connection with the upload include and, where the page carries them, the
// per-user settings and the shared function library.
struct StaffIncludes {
  bool myconfig = false;
  bool htfunction = false;
};
void startup(runtime::PageContext& ctx, Folder folder, StaffIncludes staff = {});

// The rows per page of a paged reader list: 9 in the public folder, the
// user's rows-per-page setting (at least 1) in the staff folder.
long long pageSize(const runtime::PageContext& ctx, Folder folder);

// Every class by key and every subclass by key, each read once, with the
// subclasses of each class in their order.
struct ClassSet {
  std::vector<db::Row> classes;                          // ClassID, Class
  std::vector<db::Row> subclasses;                       // SubClassID, ClassID, SubClass
  std::map<long long, std::vector<std::size_t>> ofClass;  // ClassID: positions in subclasses
  const db::Row* classOf(long long key) const;
  const db::Row* subclassOf(long long key) const;
  std::vector<const db::Row*> subclassesOf(long long classKey) const;
};
ClassSet loadClasses(db::Connection& db);

// A request value that must be a whole number when given: nullopt when it
// is missing or blank, else the number; anything else ends the page with
// the type-mismatch report before the page has written anything.
std::optional<long long> optionalKey(const Value& v);

// The article link's address and its pointer tip: the page's own folder's
// article view in the pop-up of popwin2.
std::string articleHref(const Value& articleId);
// The opening <a> of an article link with the full title in `tipAttribute`
// ("alt" or "title").
std::string articleLinkStart(const db::Row& article, std::string_view tipAttribute);

// The title cut to 16 characters and "..." when it is longer.
std::string shortTitle(std::string_view title);

// The date of a list: month "月" day "日", red when it is today's date,
// `otherColour` otherwise; "" when the value is no date.
std::string listDate(const Value& updateTime, const Date& now, std::string_view otherColour = "#999999");

// The hot box's body: the ten most read articles of all classes.
enum class HotStyle { Home, ClassList };
std::string hotBoxBody(runtime::PageContext& ctx, HotStyle style);

// A box of the home page and the class list: its title cell over its body cell.
std::string box(std::string_view title, const std::string& body);

// The display name of an account, or "" (the page procedure of the public
// pages and the shared function of the staff pages behave alike).
std::string displayName(runtime::PageContext& ctx, const Value& account);

}  // namespace lumora::information::reader
