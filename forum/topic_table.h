// The topic table of the forum's lists (board list, rankings, hot topics,
// search results), with the newest post of every shown thread read in one
// query, and the page bar of the lists that page.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/db.h"
#include "runtime/frame/page.h"

namespace lumora::forum {

// The columns a topic row brings: fdid, fdthread, fdsubject, fdsize, fdhittime,
// fdReplyCount, fdFace, UserName, turename (and fdforumname for the
// board column); the select list that gives them from d and u.
inline constexpr std::string_view kTopicColumns =
    "d.fdid, d.fdthread, d.fdsubject, d.fdsize, d.fdhittime, d.fdReplyCount, d.fdface AS fdFace,"
    " d.UserName, u.TureName AS turename";

enum class BoardColumn { No, Yes };
struct TopicTableOptions {
  std::string board;                       // written into every subject link
  BoardColumn boardColumn = BoardColumn::No;  // the rankings' "所在论坛"
};

// The column of a sort key the list forms offer ("fdDate", "turename",
// "fdHitTime", "fdReplyCount", in any letter case); nullopt for any other.
std::optional<std::string_view> sortColumn(std::string_view asked);

// The table of the rows, each with its thread's newest post.
std::string topicTable(db::Connection& db, const std::vector<db::Row>& topics, const TopicTableOptions& o);

// The position of a paged list.
struct PagePosition {
  long long total = 0, pageSize = 20, page = 1, pages = 0;
  long long offset = 0;  // the first row shown, 0-based
};
// The page asked for by `CurrentPage` and `WhatPage`: a page that is not
// digits, below 1 or past the end is brought to the nearest; the rows start
// at that page only when the bar asked for it ("Privous", "Next", "Last",
// "Go"), else at the first row.
PagePosition positionOf(const Value& currentPage, const Value& whatPage, long long total, long long pageSize);

enum class Bar { Top, Bottom };
// The bar above or below the table; linkBase is the address ending in "&"
// (its values already encoded for an address).
std::string pageBar(const PagePosition& p, Bar which, std::string_view linkBase);
// The Go buttons' handlers of frmList.
std::string pageBarScript();
// A hidden field of frmList.
std::string hidden(std::string_view name, std::string_view value);

}  // namespace lumora::forum
