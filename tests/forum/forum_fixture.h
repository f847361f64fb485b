// The forum tests' fixture: categories, boards, topics and replies with
// the dates and counters the tests need, and the counts read back.
#pragma once

#include <string>
#include <vector>

#include "testkit/page_test.h"

namespace lumora::forumtest {

// Tests fill this with designated initialisers, which C++ requires in the order of declaration, so
// moving a field breaks callers. The numeric fields are of type Value, like the parameters they
// are bound to.
struct Post {
  Value board = 1;
  std::string user = "li";
  std::string subject = "主题";
  std::string date = "2026-01-04 10:00:00";
  Value face = 0, isEmail = 0, hits = 0, replies = 0;
  std::string detail = "内容";
};

class ForumTest : public testkit::PageTest {
 protected:
  // Returns the key the database gave the new row, which callers pass to board() as parent.
  long long category(const std::string& name, int order) {
    exec("INSERT INTO OA_ForumTypeParent (class, OrderNumber) VALUES (?, ?)", {name, order});
    return db().lastInsertId("OA_ForumTypeParent").toInt64();
  }
  // The moderator comes before the description here but after it in the column list, so the bound
  // values are deliberately in another order than the parameters. The parent is not looked up, and
  // some tests pass 1 without creating a category.
  long long board(Value parent, const std::string& name, Value moderator = Value::null(),
                  const std::string& describe = "", int order = 1) {
    exec("INSERT INTO OA_forumtype (ParentID, fdforumname, fdforumdescribe, fdbanzhu, OrderNumber)"
         " VALUES (?, ?, ?, ?, ?)",
         {parent, name, describe, moderator, order});
    return db().lastInsertId("OA_forumtype").toInt64();
  }
  // A topic; its thread number is its key.
  long long topic(const Post& p) {
    exec("INSERT INTO OA_ForumDetail (fdparent, fdthread, fdreplylevel, fdhittime, fddate, fdTypeNo, UserName,"
         " fdsubject, fdsize, fdface, fdIsEmail, fddetail, fdReplyCount) VALUES (0, 0, 0, ?, ?, ?, ?, ?, 2, ?, ?, ?, ?)",
         {p.hits, p.date, p.board, p.user, p.subject, p.face, p.isEmail, p.detail, p.replies});
    const long long id = db().lastInsertId("OA_ForumDetail").toInt64();
    // The key is known only after the insert, so the row is first written with thread 0 and then
    // pointed at itself.
    exec("UPDATE OA_ForumDetail SET fdthread = ? WHERE fdid = ?", {id, id});
    return id;
  }
  // Hangs directly under the topic at level 1, with the topic's key as both parent and thread. The
  // hits, isEmail and replies of the Post are not used, and the topic's own reply counter is not
  // raised. The board comes from the Post, so it has to be given again.
  long long reply(long long thread, const Post& p) {
    exec("INSERT INTO OA_ForumDetail (fdparent, fdthread, fdreplylevel, fdhittime, fddate, fdTypeNo, UserName,"
         " fdsubject, fdsize, fdface, fddetail) VALUES (?, ?, 1, 0, ?, ?, ?, ?, 2, ?, ?)",
         {thread, thread, p.date, p.board, p.user, p.subject, p.face, p.detail});
    return db().lastInsertId("OA_ForumDetail").toInt64();
  }
  // The password is derived from the user name, "pw-bob" for bob. State "1" is the ordinary case;
  // tests pass other states for accounts that a page must leave out.
  void person(const std::string& user, const std::string& name, const std::string& state = "1") {
    addUser(user, "pw-" + user, state, "", 1, name);
  }
  long long count(const std::string& sql, const std::vector<Value>& params = {}) {
    return scalar(sql, params).toInt64();
  }
};

// Moves on by one character after each match, so overlapping matches count too: "aa" occurs twice
// in "aaa".
inline long long occurrences(const std::string& text, std::string_view what) {
  long long n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

}  // namespace lumora::forumtest
