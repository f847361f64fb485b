// The reader tests' fixture: classes, subclasses and articles by key, and
// the pieces of a reader page the tests look at.
#pragma once

#include <string>
#include <vector>

#include "testkit/page_test.h"

namespace lumora::readertest {

class Reader : public testkit::PageTest {
 protected:
  void cls(long long id, const std::string& name) {
    exec("INSERT INTO OA_Infor_Class (ClassID, Class, OrderNumber) VALUES (?, ?, ?)", {id, name, id});
  }
  void sub(long long id, long long classId, const std::string& name) {
    exec("INSERT INTO OA_Infor_SubClass (SubClassID, ClassID, SubClass, OrderNumber) VALUES (?, ?, ?, ?)",
         {id, classId, name, id});
  }
  struct Article {
    long long id, classId, subId;
    std::string title;
    long long hits = 0;
    Date day{2024, 3, 5, 0, 0, 0};
    std::string isImg = "0";
    std::string content = "";
    std::string user = "writer";
    std::string writefrom = "";
  };
  void article(const Article& a) {
    exec("INSERT INTO OA_Infor_Article (ArticleID, ClassID, SubClassID, title, content, UserName, writefrom, UpdateTime,"
         " IsImg, hits) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {a.id, a.classId, a.subId, a.title, a.content, a.user, a.writefrom, a.day, a.isImg, a.hits});
  }
  // n articles 1..n of class 1, subclass 10, titled "文章<key>".
  void articles(int n) {
    for (int i = 1; i <= n; ++i) article({i, 1, 10, "文章" + std::to_string(i)});
  }
  static int count(const std::string& body, const std::string& what) {
    int n = 0;
    for (auto at = body.find(what); at != std::string::npos; at = body.find(what, at + 1)) ++n;
    return n;
  }
  // The text between the first `from` and the next `to` after it.
  static std::string between(const std::string& body, const std::string& from, const std::string& to) {
    const auto a = body.find(from);
    if (a == std::string::npos) return "";
    const auto b = body.find(to, a + from.size());
    return body.substr(a + from.size(), b == std::string::npos ? std::string::npos : b - a - from.size());
  }
};

}  // namespace lumora::readertest
