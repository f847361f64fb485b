// Knowledge-base rows for the page tests: entries with their dates and
// files on disk, on top of the help desk's own rows.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora::testkit {

class KnowledgeTest : public HelpDeskTest {
 protected:
  long long entry(const std::string& number, long long typeKey, const std::string& subject = "主题",
                  const Date& day = Date{2026, 1, 5, 0, 0, 0}, const std::string& author = "clerk",
                  const std::string& content = "<p>解决</p>") {
    exec("INSERT INTO QA_Knowledge (QANumber, ReqTypeID, ODSubject, ODContent, UserName, ODDate)"
         " VALUES (?, ?, ?, ?, ?, ?)",
         {number, typeKey, subject, content, author, Value(day)});
    return db().lastInsertId("QA_Knowledge").toInt64();
  }
  // A file row of the entry with its file in the upload folder.
  void entryFile(long long owner, long long serial, const std::string& name, const std::string& title = "附件",
                 bool onDisk = true) {
    exec("INSERT INTO QA_DocAttachments (DOCID, SerialNumber, FileName, FileTitle) VALUES (?, ?, ?, ?)",
         {owner, serial, name, title});
    if (onDisk) std::ofstream(uploadDir_ / name) << "old";
  }
  std::string content(const std::string& name) {
    std::ifstream in(uploadDir_ / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The entry's file rows as "serial:name:title", in serial order.
  std::vector<std::string> files(long long owner) {
    std::vector<std::string> out;
    for (const db::Row& r : query("SELECT SerialNumber, FileName, FileTitle FROM QA_DocAttachments WHERE DOCID = ?"
                                  " ORDER BY SerialNumber",
                                  {owner}))
      out.push_back(r[0].toText() + ":" + r[1].toText() + ":" + r[2].toText());
    return out;
  }
  // The names in the upload folder, sorted.
  std::vector<std::string> folder() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(uploadDir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

}  // namespace lumora::testkit
