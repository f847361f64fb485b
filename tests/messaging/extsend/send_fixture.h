// The send page's fixture: a real SMTP server on loopback for the suite
// (skipped without aiosmtpd), the writer's account on it, the compose
// form's fields, and what a send left in the writer's upload folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "config/quellin.h"
#include "platform/sys/registry.h"
#include "tests/messaging/extsend/extsend_fixture.h"
#include "tests/platform/mail/smtp_sink.h"

namespace lumora::messaging::extsend {

using mailtest::SmtpSink;

using mailtest::hex;

// The result box of the send page.
inline std::string resultBox(std::string_view msg) {
  return "MessageboxURL.asp?msg=" + url::param(msg) + "&url=SA_EmailSend.asp";
}

// Sets a field of the form.
inline void set(Fields& f, const std::string& name, const std::string& value) {
  for (auto& [k, v] : f)
    if (k == name) v = value;
}

// The names of a received mail's attachments, in order.
inline std::vector<std::string> attachedNames(const mailtest::Received& mail) {
  std::vector<std::string> names;
  for (const std::string& part : mail.all("part")) {
    const std::size_t a = part.find('|'), b = part.find('|', a + 1);
    if (part.compare(0, 9, "text/html") != 0) names.push_back(part.substr(a + 1, b - a - 1));
  }
  return names;
}

class SendMail : public ExtSendTest {
 protected:
  static void SetUpTestSuite() { sink_ = SmtpSink::startedForSuite(); }
  static void TearDownTestSuite() { SmtpSink::stopForSuite(sink_); }
  void SetUp() override {
    ExtSendTest::SetUp();
    if (!sink_) GTEST_SKIP() << "python3-aiosmtpd is not installed";
    sink_->take();
    env_.settings.mailAllowPrivateHosts = true;  // the test server is on loopback
    account_ = addAccount("writer", "工作", "1", "127.0.0.1", std::to_string(sink_->port()), "oa",
                          protect("s3cret;pw"));
  }
  std::string protect(const std::string& plain) {
    return sys::Protector(env_.settings.registryRoot / config::kMachineKeyFile).protect(plain);
  }
  Fields form(const std::string& to = "*a@x.test*") const {
    return {{"ZQID", ""},           {"EmailToDis", "甲"}, {"EmailTo", to}, {"emailcc", ""},
            {"emailccDis", ""},     {"emailbcc", ""},     {"emailbccDis", ""},
            {"EmailSubject", "问候"}, {"SendID", std::to_string(account_)}, {"emailqianming", ""},
            {"ContentPicture", ""}, {"EmailContent", "<p>你好</p>"}};
  }
  // What is left in the user's folder besides the folders of fetched mail.
  std::vector<std::string> leftOver() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(uploadDir_ / "writer", ec)) {
      const std::string name = e.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) out.push_back(name);
    }
    return out;
  }

  static inline SmtpSink* sink_ = nullptr;
  long long account_ = 0;
};

}  // namespace lumora::messaging::extsend
