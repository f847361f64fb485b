// The internal-mail test fixture: staff of two departments, a departed
// account, and helpers to store mails and read them back.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "runtime/messages/mail_store.h"
#include "testkit/mail_rows.h"
#include "testkit/page_test.h"

namespace lumora::messaging::mail {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::FilePart;
using testkit::Fields;
using testkit::Reply;

// The fields of a mail save to `to`, sent ("1") or as a draft ("0").
inline Fields mailFields(const std::string& to, const std::string& status = "1") {
  return {{"EmailTo", to}, {"EmailSubject", "主题<b>"}, {"EmailContent", "<p>你好</p>"},
          {"ImpDegree", "B"}, {"EmailStatus", status}};
}

// The message box address a save redirects to, as the redirect sends it.
inline std::string box(std::string_view msg) {
  std::string out = "MsgSessionURL.asp?msg=";
  for (unsigned char c : msg) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      static const char* hex = "0123456789ABCDEF";
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

class MailTest : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    addUser("u2", "pw", "1", "", 12, "王二");
    addUser("u3", "pw", "2", "", 12, "张三");
    addUser("gone", "pw", "3", "", 12, "离职");
    addUser("li", "pw", "1", "", 7, "李");
    addUser("lin", "pw", "1", "", 7, "林");
    signIn("u1", {}, 7);
    exec("UPDATE ZQ_UserInfor SET TureName = ? WHERE UserName = ?", {"赵一", "u1"});
  }
  // Whatever the test's pages wrote, the recipient rows still mirror EmailTo.
  void TearDown() override {
    EXPECT_RECIPIENT_ROWS_MATCH(db());
    PageTest::TearDown();
  }
  long long addMail(const std::string& from, const std::string& to,
                    const std::string& status = "1", const std::string& source = "",
                    const std::string& subject = "题", const std::string& content = "<p>正文</p>") {
    return runtime::storeMail(db(), {.subject = Value(subject), .content = Value(content), .from = Value(from),
                                     .impDegree = Value("C"), .status = Value(status),
                                     .date = Value(Date{2026, 1, 4, 9, 5, 0}), .to = runtime::RecipientList(to),
                                     .source = Value(source)});
  }
  void addAttachment(long long mail, int serial, const std::string& file,
                     const std::string& title, const std::string& content = "data") {
    exec("INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName, FileTitle)"
         " VALUES (?, ?, ?, ?)",
         {mail, serial, file, title});
    if (!content.empty()) writeUpload(file, content);
  }
  void writeUpload(const std::string& relative, const std::string& content) {
    const std::filesystem::path p = uploadDir_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  bool uploaded(const std::string& relative) const {
    return std::filesystem::exists(uploadDir_ / relative);
  }
  // Whether a save left a file waiting for its commit (a temporary or its
  // journal row): every file of a committed save is in place.
  bool leftWaiting() {
    for (const auto& e : std::filesystem::directory_iterator(uploadDir_))
      if (e.path().filename().string().starts_with(".upload-")) return true;
    return scalar("SELECT COUNT(*) FROM OA_FileMove").toInt64() != 0;
  }
  std::string recipientsOf(long long mail) {
    return scalar("SELECT EmailTo FROM ZQ_Email WHERE ZQID = ?", {mail}).toText();
  }
  long long mailCount() { return scalar("SELECT COUNT(*) FROM ZQ_Email").toInt64(); }
  long long lastMail() { return scalar("SELECT MAX(ZQID) FROM ZQ_Email").toInt64(); }
  std::vector<std::string> attachmentsOf(long long mail) {
    std::vector<std::string> out;
    for (const auto& r : query("SELECT SerialNumber, FileName, FileTitle FROM ZQ_EmailAttachments"
                               " WHERE EmailID = ? ORDER BY SerialNumber",
                               {mail}))
      out.push_back(r["SerialNumber"].toText() + ":" + withoutToken(r["FileName"].toText()) +
                    ":" + r["FileTitle"].toText());
    return out;
  }
  // A stored name without the random part a save puts after the number.
  static std::string withoutToken(const std::string& name) {
    static const std::regex token("^(E-[0-9]+-[0-9]+)-[a-z0-9]{20}");
    return std::regex_replace(name, token, "$1");
  }
  std::string storedFile(long long mail, int serial) {
    return scalar("SELECT FileName FROM ZQ_EmailAttachments WHERE EmailID = ? AND SerialNumber = ?",
                  {mail, serial})
        .toText();
  }
  Reply save(Fields fields, const std::vector<FilePart>& files = {}) {
    return postMultipart("/MessageInforDo.asp", fields, files);
  }
};

}  // namespace lumora::messaging::mail
