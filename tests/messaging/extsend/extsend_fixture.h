// The external-sending test fixture: the signed-in "writer" with a display
// name, and helpers that store accounts, signatures, mails, attachments
// and business cards.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/text/html.h"
#include "runtime/messages/mail_password.h"
#include "testkit/page_test.h"

namespace lumora::messaging::extsend {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::FilePart;
using testkit::Fields;
using testkit::Reply;

// Builds on the page test harness: each test starts with a session signed in as "writer" and a
// second user, "sender", beside it. The add helpers insert straight into the tables, so a test can
// set up rows for other owners as easily as for the writer, and those that return a key give the
// one later rows or form fields refer to. A typical test stores its rows, puts the files they name
// on disk with writeFile, and then requests a page. SetUp has to run first, since it prepares the
// harness and the session.
class ExtSendTest : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    addUser("sender", "pw", "1", "", 1, "钱发");
    signIn("writer");
    exec("UPDATE ZQ_UserInfor SET TureName = ? WHERE UserName = ?", {"孙写", "writer"});
  }
  long long addAccount(const std::string& owner, const std::string& name, const std::string& isDefault = "0",
                       const std::string& host = "smtp.example.com", const std::string& port = "25",
                       const std::string& login = "", const std::string& password = "") {
    exec("INSERT INTO SA_Email (Username, DisName, EmailAddress, SenderName, EUsername, EPassword, POPIP,"
         " PopPort, SMTPIP, SMTPPort, IsBaoLiu, IsDefault) VALUES (?, ?, 'me@lumora.test', '孙写 Office', ?, ?,"
         " 'pop.example.com', '110', ?, ?, '0', ?)",
         {owner, name, login, password, host, port, isDefault});
    // The highest key is the new row's as long as keys ascend and nothing else inserts between the
    // two statements; the other add helpers that return a key rely on the same.
    return scalar("SELECT MAX(OAID) FROM SA_Email").toInt64();
  }
  long long addSignature(const std::string& owner, const std::string& title, const std::string& content) {
    exec("INSERT INTO OA_EmailQianMing (UserName, QMTitle, QMContent) VALUES (?, ?, ?)", {owner, title, content});
    return scalar("SELECT MAX(OAID) FROM OA_EmailQianMing").toInt64();
  }
  // A fetched mail ("2") comes from an outside address through an account;
  // an internal one from an account of the system.
  long long addMail(const std::string& from, const std::string& to, const std::string& source,
                    const Value& account = Value(), const std::string& subject = "季度报告") {
    // The date is fixed, so a page that shows it gives the same text on every run.
    exec("INSERT INTO ZQ_Email (EmailSubject, EmailContent, EmailFrom, EmailFromName, EmailTo, EmailToDis,"
         " ImpDegree, EmailStatus, EmailDate, EmailSource, EOAID) VALUES (?, ?, ?, ?, ?, ?, 'C', '1', ?, ?, ?)",
         {subject, "<p>原文</p>", from, "周外", to, "writer@lumora.test", Value(Date{2026, 1, 4, 9, 5, 0}), source,
          account});
    return scalar("SELECT MAX(ZQID) FROM ZQ_Email").toInt64();
  }
  // This stores only the row: file is the name on disk, title the text shown for it. The bytes
  // need a separate writeFile.
  void addAttachment(long long mail, int serial, const std::string& file, const std::string& title) {
    exec("INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName, FileTitle) VALUES (?, ?, ?, ?)",
         {mail, serial, file, title});
  }
  long long addCardClass(const std::string& owner, const std::string& name, int order) {
    exec("INSERT INTO OA_CardClass (UserName, ClassName, OrderNumber) VALUES (?, ?, ?)", {owner, name, order});
    return scalar("SELECT MAX(OAID) FROM OA_CardClass").toInt64();
  }
  // Class and address are Values rather than strings so that a test can also store a null or a key
  // that no class has.
  long long addCard(const std::string& owner, const Value& cardClass, const std::string& name, const Value& email) {
    exec("INSERT INTO ZQ_AddressList (UserName, CardClass, Name, Email) VALUES (?, ?, ?, ?)",
         {owner, cardClass, name, email});
    return scalar("SELECT MAX(ZQID) FROM ZQ_AddressList").toInt64();
  }
  void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps the bytes as given, so a content with line ends or a zero byte can be
    // compared exactly later.
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::size_t count(const std::string& body, std::string_view what) {
    std::size_t n = 0;
    // The search resumes one character after each hit, so overlapping hits count: "aa" is found
    // twice in "aaa".
    for (std::size_t p = body.find(what); p != std::string::npos; p = body.find(what, p + 1)) ++n;
    return n;
  }
};

}  // namespace lumora::messaging::extsend
