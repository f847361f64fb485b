// The borrowing tests' fixture: a material, staff accounts with their
// departments and positions, and borrow records in any state, with the
// columns that state's steps have filled.
#pragma once

#include <string>
#include <vector>

#include "testkit/page_test.h"

namespace lumora::borrowtest {

// How often `what` stands in `text`.
inline long long occurrences(const std::string& text, std::string_view what) {
  long long n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class BorrowTest : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO Book_Dictionary (TypeName, OrderNumber) VALUES ('图书', 1)");
    book = material("书<b>", 5, 0);
  }
  long long material(const std::string& name, Value number, Value lent) {
    exec("INSERT INTO Book_List (TypeID, BookName, BookCode, Author, PubName, Status, Number, LendNumber, Content)"
         " VALUES (1, ?, 'C-1', '作者', '出版社', '1', ?, ?, '简介')",
         {name, number, lent});
    return db().lastInsertId("Book_List").toInt64();
  }
  // A staff account row of its own department.
  void person(const std::string& account, const std::string& name, const std::string& duty = "") {
    exec("INSERT INTO ZQ_Department (DepartName, ParentID) VALUES (?, 0)", {name + "部"});
    const Value dept = db().lastInsertId("ZQ_Department");
    exec("INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName, Duty, Email,"
         " IDCard, UserRemark) VALUES (?, 'x', '1', ?, ?, ?, ?, '110', ?)",
         {account, dept, name, duty, account + "@example.com", "备注\r\n二行"});
  }
  // A record of `owner` in `state`, with the columns of the steps it went
  // through by the librarian `librarian`.
  long long record(const std::string& owner, const std::string& state, long long bookId = 0,
                   const std::string& librarian = "lib") {
    const Value b = bookId ? bookId : book;
    exec("INSERT INTO Book_BorrowInfor (BookID, Stag, SUser, SDate, SNumber, SContent) VALUES (?, ?, ?,"
         " '2026-01-02 09:00:00', 2, '申请<i>')",
         {b, state, owner});
    const long long key = db().lastInsertId("Book_BorrowInfor").toInt64();
    if (state >= "2")
      exec("UPDATE Book_BorrowInfor SET HUser = ?, HDate = '2026-01-03 10:00:00', HContent = '回复' WHERE BOID = ?",
           {librarian, key});
    if (state >= "4")
      exec("UPDATE Book_BorrowInfor SET JUser = ?, JDate = '2026-01-04 11:00:00', JContent = '借出', JNumber = 2"
           " WHERE BOID = ?",
           {librarian, key});
    if (state >= "5")
      exec("UPDATE Book_BorrowInfor SET GUser = ?, GDate = '2026-01-05 12:00:00', GContent = '归还', GNumber = 2,"
           " IsStatus = '2' WHERE BOID = ?",
           {librarian, key});
    return key;
  }
  std::string column(long long key, const std::string& name) {
    return scalar("SELECT " + name + " FROM Book_BorrowInfor WHERE BOID = ?", {key}).toText();
  }
  long long lent(long long bookId) {
    return scalar("SELECT LendNumber FROM Book_List WHERE BOID = ?", {bookId}).toInt64();
  }
  long long count(const std::string& sql, const std::vector<Value>& params = {}) {
    return scalar(sql, params).toInt64();
  }
  long long book = 0;
};

}  // namespace lumora::borrowtest
