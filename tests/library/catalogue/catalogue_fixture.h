// The catalogue tests' fixture: types and materials, the rows per page of
// the signed-in user, and the counts the tests read back.
#pragma once

#include <string>
#include <vector>

#include "testkit/page_test.h"

namespace lumora::cataloguetest {

struct Material {
  std::string name{};
  Value type{}, author = "作者", publisher = "出版社", status = "1", content = "", code = "C", number = 5, lent = 0;
};

class CatalogueTest : public testkit::PageTest {
 protected:
  long long type(const std::string& name, int order) {
    exec("INSERT INTO Book_Dictionary (TypeName, OrderNumber) VALUES (?, ?)", {name, order});
    return db().lastInsertId("Book_Dictionary").toInt64();
  }
  long long material(const Material& m) {
    exec("INSERT INTO Book_List (TypeID, BookName, Author, PubName, Status, Content, BookCode, Number, LendNumber,"
         " RegDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '2026-01-02 09:05:00')",
         {m.type, m.name, m.author, m.publisher, m.status, m.content, m.code, m.number, m.lent});
    return db().lastInsertId("Book_List").toInt64();
  }
  void rowsPerPage(const std::string& user, int rows) {
    exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES (?, ?)", {user, rows});
  }
  long long count(const std::string& sql, const std::vector<Value>& params = {}) {
    return scalar(sql, params).toInt64();
  }
};

// How often `what` stands in `text`.
inline long long occurrences(const std::string& text, std::string_view what) {
  long long n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

}  // namespace lumora::cataloguetest
