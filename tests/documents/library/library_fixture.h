// The library tests' fixture: a small folder tree (two top-level folders,
// two folders below the first, and two folders that are each other's
// parent), and helpers for documents and their stored files.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testkit/page_test.h"

namespace lumora::librarytest {

class LibraryTest : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO ZQ_Catalog (ZQID, CatName, ParentID, OrderNumber, UpdateDate) VALUES"
         " (1, '行政', 0, 1, '2026-01-02 10:00:00'), (2, '技术', 0, 2, '2026-01-02 10:00:00'),"
         " (12, '通知<b>', 1, 1, '2026-01-03 10:00:00'), (13, '制度', 1, 2, '2026-01-03 10:00:00'),"
         " (50, '环甲', 51, 1, NULL), (51, '环乙', 50, 1, NULL)");
  }
  // A document; returns its key.
  long long document(long long folder, const std::string& subject, const std::string& author,
                     const std::string& updated = "2026-01-04 00:00:00", const std::string& readers = "",
                     const std::string& content = "<p>正文</p>", const std::string& source = "0") {
    exec("INSERT INTO OA_Document (CatNumber, DocNumber, DocSubject, DocContent, UserName, DocSource, LookedUser,"
         " DocDate, UpdateDate) VALUES (?, 'N-1', ?, ?, ?, ?, ?, '2026-01-01 00:00:00', ?)",
         {folder, subject, content, author, source, readers, updated});
    return scalar("SELECT MAX(OAID) FROM OA_Document").toInt64();
  }
  // An attachment row and, unless told otherwise, its file.
  void attachment(long long doc, long long serial, const std::string& name, const std::string& title = "附件",
                  bool onDisk = true) {
    exec("INSERT INTO OA_DocAttachments (DOCID, SerialNumber, FileName, FileTitle) VALUES (?, ?, ?, ?)",
         {doc, serial, name, title});
    if (onDisk) std::ofstream(uploadDir_ / name, std::ios::binary) << "content of " << name;
  }
  bool stored(const std::string& name) const { return std::filesystem::exists(uploadDir_ / name); }
  std::string fileText(const std::string& name) const {
    std::ifstream in(uploadDir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  long long count(const std::string& sql, const std::vector<Value>& params = {}) {
    return scalar(sql, params).toInt64();
  }
};

}  // namespace lumora::librarytest
