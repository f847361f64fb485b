// The rules of forum posts that several pages keep: numbers read from a
// request, the board remembered in the session, the delete right, the
// stored form of a posted message, age limits and shown dates, and the
// pictures posts show.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"
#include "platform/db/db.h"
#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"
#include "runtime/output/picture_listing.h"

namespace lumora::forum {

// The pictures the post's text shows as the thread shows it, read before
// the post's transaction and listed in it (runtime::listPictures), for every
// signed-in staff member.
runtime::PictureDraft readPostPictures(runtime::PageContext& ctx, std::string_view text);

// Drops the picture rows of the posts; the names of the pictures they free
// join `freed`, for runtime::removeUploads after the commit.
void dropPostPictures(runtime::PageContext& ctx, const std::vector<long long>& posts, std::vector<std::string>& freed);

// The /file/ guard's listing of the posts' pictures.
void registerPostPictures(runtime::PageRegistry& pages);

// The same, failing with the type-mismatch error the statement would give,
// so the page ends with the standard error report before any SQL.
long long requireWhole(const Value& v);

// The board a page works on: the request's value, else the remembered one;
// what it uses is remembered again.
enum class Remember { NumberOnly, NumberAndName };
struct Board {
  std::string number;  // as given, may be empty
  std::string name;
};
Board settleBoard(runtime::PageContext& ctx, Remember what);

// The delete right on a board: "sa", or its moderator (compared as
// accounts are, without regard to letter case).
bool mayDelete(runtime::PageContext& ctx, const Value& moderator);

// The face as posted: a whole number 0 to 21, anything else no face.
long long postedFace(const Value& posted);

// A posted message: its size in UTF-16 code units as it arrived, and its
// text with the spaces at both ends removed.
struct Message {
  long long size = 0;
  std::string text;
};
Message postedMessage(std::string_view posted);

// The earliest posting time an age limit of `days` keeps: topics whose
// date lies fewer than `days` day boundaries before now.
Date ageBoundary(const Date& now, long long days);

// A stored date and time as the pages show it ("2026-1-5 8:03:09").
std::string shownDate(const Value& v);

// The author links' text of the forum: "搜索 “name” 发表的所有文章".
std::string authorLink(const Value& account, const Value& name);

}  // namespace lumora::forum

namespace lumora::forum {
// The start-ups of every forum page but the search form: the session
// check and connection, then the upload and function-library includes.
void startUp(runtime::PageContext& ctx);
}  // namespace lumora::forum
