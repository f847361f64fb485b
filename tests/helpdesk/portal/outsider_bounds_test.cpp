// What outsiders can make the site store, walked over the page table: every
// page it marks as storing for visitors and customers is posted to past each
// of its bounds (the day's records, the day's bytes of text and files, the
// period's registrations of its queue), from one IPv4 address and from /64s
// of one /48, by several accounts; past a bound it refuses in its own words
// and keeps nothing, while another network still stores. Posts at once over
// two hosts on one database stop at the bound exactly.
#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "platform/db/statement_count.h"
#include "runtime/files/portal_bounds.h"
#include "runtime/frame/page_runner.h"
#include "runtime/frame/startup.h"
#include "testkit/second_host.h"
#include "tests/helpdesk/portal/portal_fixture.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using testkit::Fields;
using testkit::Reply;

const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00"
                                     "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;", 43);
constexpr std::string_view kFormatError = "插入文件图片发生错误";
constexpr std::string_view kTooManyApplications = "对不起，您所在的网络申请的帐号已经太多，请稍后再试。";
constexpr std::string_view kTooManyRegistrations = "对不起，您所在的网络注册的帐号已经太多，请稍后再试。";

struct Network {
  const char* name;
  std::vector<std::string> addresses;  // taken in turn, one network
  std::string other;
};
const Network kNetworks[] = {
    {"IPv4", {"203.0.113.7"}, "203.0.113.8"},
    {"IPv6", {"2001:db8:1:1::5", "2001:db8:1:ffff::9", "2001:db8:1::1"}, "2001:db8:2::1"},
};

enum class Bound { Records, Bytes, Registrations };
const char* nameOf(Bound b) {
  switch (b) {
    case Bound::Records: return "Records";
    case Bound::Bytes: return "Bytes";
    case Bound::Registrations: return "Registrations";
  }
  return "";
}

// Whose accounts a page's stores count under.
enum class Accounts {
  NewNames,   // each store a name never used: registrations
  Staff,      // the staff accounts of the fixture: forgotten passwords
  CustomerNames,  // customers named in a visitor's post: reset mails
  Customers,  // the signed-in customer
};

class OutsiderBounds;

// How a page of the table is made to store once: as which accounts, with
// what refusal past each bound.
struct Store {
  std::string address;
  const char* name;
  Accounts accounts;
  std::optional<runtime::Registrations> queue;  // the registrations it takes
  std::function<Request::Init(OutsiderBounds&, const std::string& account, int n)> request;
  std::function<std::string(Bound)> refusal;  // a text its answer shows
};

class OutsiderBounds : public testkit::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    env_.application.set(runtime::kConnectStringKey, connectString_);
    // A mail is refused at once instead of waiting for a server.
    env_.settings.smtpPort = 1;
    fill();
  }
  void reset() {
    resetDatabase();
    fs::remove_all(uploadDir_);
    fs::create_directories(uploadDir_);
    clock_.set(Date{2026, 1, 5, 8, 3, 9});
    env_.settings.portalDayRecords = 1000;
    env_.settings.portalDayUploads = 1000;
    env_.settings.portalDayUploadBytes = 1 << 30;
    env_.settings.portalRegistrations = 1000;
    env_.settings.staffRegistrations = 1000;
    // The reset mails' hours are bounds of their own, kept in this host's
    // memory across the cases.
    env_.settings.portalResetMailsPerAddress = 1000;
    env_.settings.portalResetMailsPerAccount = 1000;
    fill();
  }
  // Customers with unstarted requests to edit and submit, staff who forgot
  // their passwords, a department, a picture field, a type and the flow.
  void fill() {
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (1, '总部', 0, 1)");
    type_ = type("硬件");
    flowTemplate("默认", "1");
    exec("INSERT INTO Usr_Fields (TableName, zdmc, XSMC, zdlx, plsx, bnwk) VALUES"
         " ('ZQ_Customer', 'PQphoto', 'photo', '图片型', 1, '0')");
    db().addColumn("ZQ_Customer", {"PQphoto", db::ColumnType::Image, 0});
    for (int i = 1; i <= 4; ++i) {
      const std::string customer = "kehu0" + std::to_string(i);
      addCustomer(customer, "Pass_01");
      for (int k = 0; k < 12; ++k)
        exec("INSERT INTO QA_Manage (QANumber, UserName, ODSubject, ReqTypeID, ODContent, Author, ImpDegree,"
             " CurrentStag) VALUES (?, ?, '旧', ?, '<p>x</p>', ?, 'C', 0)",
             {unstarted(customer, k), customer, type_, customer});
      addUser("clerk" + std::to_string(i), "pw");
    }
  }
  static std::string unstarted(const std::string& customer, int k) {
    return customer + "-2025010100" + std::to_string(1000 + k);
  }

  // The accounts a page's stores go under in turn: three of one network,
  // and the fourth for another network.
  std::string account(Accounts kind, int n) {
    switch (kind) {
      case Accounts::NewNames: return "ap" + std::to_string(fresh_++);
      case Accounts::Staff: return "clerk" + std::to_string(n % 3 + 1);
      case Accounts::Customers:
      case Accounts::CustomerNames: return "kehu0" + std::to_string(n % 3 + 1);
    }
    return "";
  }
  static std::string otherAccount(Accounts kind) {
    return kind == Accounts::Staff ? "clerk4" : kind == Accounts::NewNames ? "" : "kehu04";
  }

  struct Answer {
    Reply reply;
    long long kept = 0;  // writes a commit kept
  };
  // Posts the page's store as `account`, signed in as the customer the
  // session holds, from `address`.
  Answer storeAs(const Store& s, const std::string& who, const std::string& account, int n,
                 const std::string& address) {
    newSession();
    if (!who.empty()) session().set("CurrentCustomer", who);
    Request::Init init = s.request(*this, account, n);
    init.remoteAddr = address;
    const long long before = db::committedWritesOnThisThread();
    Answer a{send(std::move(init))};
    a.kept = db::committedWritesOnThisThread() - before;
    return a;
  }
  static bool shows(const Reply& r, const std::string& text) {
    return r.body.find(text) != std::string::npos || (r.location && r.location->find(urlEncode(text)) != std::string::npos);
  }
  long long uploads() {
    long long n = 0;
    for (const auto& e : fs::directory_iterator(uploadDir_)) n += e.is_regular_file() ? 1 : 0;
    return n;
  }

  static std::vector<Store> stores();

  long long type_ = 0;
  int fresh_ = 0;
  int numbers_ = 0;
};

Request::Init formPost(const std::string& path, const Fields& form, const Fields& query = {}) {
  Request::Init init;
  init.method = "POST";
  init.path = path;
  if (!query.empty()) init.rawQuery = testkit::encodeFields(query);
  init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  init.body = testkit::encodeFields(form);
  return init;
}

std::string dayText(Bound b, std::string_view registrations) {
  if (b == Bound::Registrations) return std::string(registrations);
  return std::string(runtime::kDayStoresText);
}

std::string profileText(int n) { return "王" + std::to_string(n); }

// Every page the table marks as storing for outsiders, as its form posts.
std::vector<Store> OutsiderBounds::stores() {
  const std::string text(2000, 'x');
  return {
      {"/NewRegisterDo.asp", "StaffApplication", Accounts::NewNames, runtime::Registrations::Staff,
       [](OutsiderBounds&, const std::string& account, int) {
         return formPost("/NewRegisterDo.asp", {{"UserName", account}, {"TureName", "李四"}, {"UserPassWord", "Pass_09"},
                                                {"PassWord", "Pass_09"}, {"DepartMentID", "1"}, {"sex", "男"},
                                                {"Address", std::string(20, 'a')}, {"SpeTech", std::string(25, 'b')}});
       },
       [](Bound b) { return dayText(b, kTooManyApplications); }},
      {"/LosePassAction.asp", "ForgottenPassword", Accounts::Staff, std::nullopt,
       [text](OutsiderBounds&, const std::string& account, int) {
         return formPost("/LosePassAction.asp", {{"username", account}, {"Remark", text.substr(0, 250)}});
       },
       [](Bound b) { return dayText(b, ""); }},
      {"/customerhome/systemfile/LosePassAction.asp", "ResetMail", Accounts::CustomerNames, std::nullopt,
       [](OutsiderBounds&, const std::string& account, int) {
         return formPost("/customerhome/systemfile/LosePassAction.asp", {{"username", account}});
       },
       [](Bound b) { return dayText(b, ""); }},
      {"/HomeNewCustomerDO.asp", "PortalRegistration", Accounts::NewNames, runtime::Registrations::Portal,
       [](OutsiderBounds&, const std::string& account, int n) {
         return testkit::multipartRequest("/HomeNewCustomerDO.asp",
                                          {{"addoreditinfo", "add"}, {"UserName", account}, {"TureName", profileText(n)},
                                           {"EmailAddress", "w@lumora.cn"}, {"UserPassWord", "Pass_09"},
                                           {"PassWord", "Pass_09"}},
                                          {});
       },
       [](Bound b) { return dayText(b, kTooManyRegistrations); }},
      {"/HomeNewCustomerDO.asp", "Profile", Accounts::Customers, std::nullopt,
       [](OutsiderBounds&, const std::string& account, int n) {
         return testkit::multipartRequest("/HomeNewCustomerDO.asp",
                                          {{"addoreditinfo", "edit"}, {"UserName", account}, {"TureName", profileText(n)},
                                           {"EmailAddress", "w@lumora.cn"}, {"UserPassWord", ""}, {"PassWord", ""}},
                                          {});
       },
       [](Bound b) { return dayText(b, ""); }},
      {"/HelpDesk/HomeQA_ManageDo.asp", "NewRequest", Accounts::Customers, std::nullopt,
       [text](OutsiderBounds& t, const std::string& account, int) {
         const std::string number = account + "-202601050803" + std::to_string(10 + t.numbers_++);
         return testkit::multipartRequest("/HelpDesk/HomeQA_ManageDo.asp",
                                          {{"AddOrEdit", ""}, {"QANumber", number}, {"ReqTypeID", std::to_string(t.type_)},
                                           {"ImpDegree", "A"}, {"ODSubject", "主题"}, {"ContentPicture", ""},
                                           {"ODContent", "<p>" + text + "</p>"}},
                                          {});
       },
       [](Bound b) { return dayText(b, ""); }},
      {"/HelpDesk/HomeQA_ManageDo.asp", "EditedRequest", Accounts::Customers, std::nullopt,
       [text](OutsiderBounds& t, const std::string& account, int n) {
         return testkit::multipartRequest("/HelpDesk/HomeQA_ManageDo.asp",
                                          {{"AddOrEdit", "edit"}, {"QANumber", unstarted(account, n % 12)},
                                           {"ReqTypeID", std::to_string(t.type_)}, {"ImpDegree", "A"},
                                           {"ODSubject", "改" + std::to_string(n)}, {"ContentPicture", ""},
                                           {"ODContent", "<p>" + text + "</p>"}},
                                          {});
       },
       [](Bound b) { return dayText(b, ""); }},
      {"/HelpDesk/HomeQA_ManageSequenceDis.asp", "SubmittedRequest", Accounts::Customers, std::nullopt,
       [](OutsiderBounds&, const std::string& account, int n) {
         Request::Init init;
         init.path = "/HelpDesk/HomeQA_ManageSequenceDis.asp";
         init.rawQuery = testkit::encodeFields({{"QANumber", unstarted(account, n % 12)}, {"FileModel", "1"}});
         return init;
       },
       [](Bound b) { return dayText(b, ""); }},
      {"/HelpDesk/upfile.asp", "EditorPicture", Accounts::Customers, std::nullopt,
       [](OutsiderBounds&, const std::string&, int) {
         return testkit::multipartRequest("/HelpDesk/upfile.asp", {}, {{"file1", "a.gif", "image/gif", kGif}});
       },
       [](Bound) { return std::string(kFormatError); }},
      {"/TWup.asp", "Panorama", Accounts::Customers, std::nullopt,
       [](OutsiderBounds&, const std::string&, int) {
         return testkit::multipartRequest("/TWup.asp", {}, {{"file1", "a.gif", "image/gif", kGif}}, {{"zd", "zd1"}});
       },
       [](Bound) { return std::string(kFormatError); }},
  };
}

// The walk's list is the page table's: every page marked as storing for
// outsiders is made to store here, and nothing else is.
TEST_F(OutsiderBounds, EveryStoringPageOfThePageTableIsWalked) {
  std::set<std::string, ILess> walked;
  for (const Store& s : stores()) walked.insert(s.address);
  std::set<std::string, ILess> marked;
  for (const auto* e : testkit::allPages().all())
    if (e->reach == runtime::Reach::Stores) marked.insert(e->address);
  EXPECT_EQ(std::vector<std::string>(marked.begin(), marked.end()),
            std::vector<std::string>(walked.begin(), walked.end()));
}

// Each storing page, each bound, both kinds of network: stores up to the
// bound, then refuses in its words keeping nothing, whichever account and
// /64 posts; another network stores on.
TEST_F(OutsiderBounds, EachStoringPageStopsAtEachBound) {
  for (const Store& s : stores()) {
    const auto* entry = testkit::allPages().byAddress(s.address);
    ASSERT_NE(entry, nullptr) << s.address;
    EXPECT_EQ(entry->reach, runtime::Reach::Stores) << s.address;
    std::vector<Bound> bounds = {Bound::Records, Bound::Bytes};
    if (s.queue) bounds.push_back(Bound::Registrations);
    // A visitor's page stores for a customer as well; a customer's page
    // keeps nothing of a visitor's.
    std::vector<std::string> sessions = {""};
    if (s.accounts == Accounts::Customers) sessions = {"customer"};
    else sessions.push_back("kehu04");
    for (const Network& net : kNetworks)
      for (const Bound bound : bounds)
        for (const std::string& signedIn : sessions) {
          SCOPED_TRACE(std::string(s.name) + " " + net.name + " " + nameOf(bound) + " as " +
                       (signedIn.empty() ? "visitor" : "customer"));
          reset();
          const auto who = [&](const std::string& account) {
            return signedIn == "customer" ? account : signedIn;
          };
          if (s.accounts == Accounts::Customers) {
            const Answer visitor = storeAs(s, "", "kehu01", 0, net.addresses[0]);
            EXPECT_EQ(visitor.kept, 0) << "a visitor's post kept a write";
          }
          int n = 0;
          const auto store = [&] {
            const std::string a = account(s.accounts, n);
            Answer answer = storeAs(s, who(a), a, n, net.addresses[n % net.addresses.size()]);
            ++n;
            return answer;
          };
          if (bound == Bound::Records) env_.settings.portalDayRecords = 2;
          if (bound == Bound::Registrations) {
            env_.settings.portalRegistrations = 2;
            env_.settings.staffRegistrations = 2;
          }
          const Answer first = store();
          ASSERT_GT(first.kept, 0) << first.reply.status << " " << first.reply.location.value_or(first.reply.body.substr(0, 300));
          if (bound == Bound::Bytes) {
            const long long bytes = scalar("SELECT MAX(Bytes) FROM OA_PortalStore").toInt64();
            ASSERT_GT(bytes, 0);
            env_.settings.portalDayUploadBytes = static_cast<int>(bytes * 2 + bytes / 2);
          }
          EXPECT_GT(store().kept, 0);
          const long long files = uploads();
          for (int past = 0; past < 3; ++past) {
            const Answer refused = store();
            EXPECT_EQ(refused.kept, 0) << "kept a write past the bound";
            EXPECT_TRUE(shows(refused.reply, s.refusal(bound)))
                << refused.reply.location.value_or("") << " " << refused.reply.body.substr(0, 300);
          }
          EXPECT_EQ(uploads(), files);
          const std::string other = s.accounts == Accounts::NewNames ? account(s.accounts, 0) : otherAccount(s.accounts);
          EXPECT_GT(storeAs(s, who(other), other, 3, net.other).kept, 0) << "another network stores on";
        }
  }
}

// A field longer than its column or its form is refused in the page's own
// words before any statement, on every text field an outsider posts that
// has a length.
TEST_F(OutsiderBounds, TooLongFieldsAreRefusedInThePagesWords) {
  struct Case {
    const char* name;
    std::string customer;
    Request::Init request;
    std::string refusal;
  };
  const std::string subject(100000, 's');
  const Case cases[] = {
      {"RequestSubject", "kehu01",
       testkit::multipartRequest("/HelpDesk/HomeQA_ManageDo.asp",
                                 {{"AddOrEdit", ""}, {"QANumber", "kehu01-20260105080399"},
                                  {"ReqTypeID", std::to_string(type_)}, {"ImpDegree", "A"}, {"ODSubject", subject},
                                  {"ContentPicture", ""}, {"ODContent", "<p>x</p>"}},
                                 {}),
       "对不起,“请求主题”的有效长度为：255"},
      {"ApplicationAddress", "",
       formPost("/NewRegisterDo.asp", {{"UserName", "ap1"}, {"TureName", "李四"}, {"UserPassWord", "Pass_09"},
                                       {"PassWord", "Pass_09"}, {"DepartMentID", "1"}, {"Address", std::string(26, 'a')}}),
       "对不起,“地址”的有效长度为：25"},
      {"ApplicationName", "",
       formPost("/NewRegisterDo.asp", {{"UserName", "ap1"}, {"TureName", std::string(16, 'n')}, {"UserPassWord", "Pass_09"},
                                       {"PassWord", "Pass_09"}, {"DepartMentID", "1"}}),
       "对不起,“用户姓名”的有效长度为：15"},
      {"ForgottenPasswordContact", "", formPost("/LosePassAction.asp", {{"username", "clerk1"}, {"Remark", std::string(256, 'r')}}),
       "对不起,“联系方式”的有效长度为：255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    newSession();
    if (!c.customer.empty()) session().set("CurrentCustomer", c.customer);
    const long long before = db::committedWritesOnThisThread();
    const Reply r = send(c.request);
    EXPECT_EQ(db::committedWritesOnThisThread() - before, 0);
    EXPECT_TRUE(shows(r, c.refusal)) << r.location.value_or("") << " " << r.body.substr(0, 300);
    EXPECT_EQ(r.body.find("CHECK"), std::string::npos);
  }
}

// Posts sent at once over two hosts on one database, from the /64s of one
// /48, stop at the bound exactly: the requests of the network's day and the
// staff applications of its period.
TEST_F(OutsiderBounds, PostsAtOnceOverTwoHostsStopAtTheBound) {
  runtime::Environment other;
  testkit::joinAsSecondHost(other, env_);
  other.application.set(runtime::kConnectStringKey, connectString_);
  struct Case {
    const char* name;
    std::function<void(runtime::Settings&)> bound;
    std::function<Request::Init(int i, std::string& customer)> request;
    std::string storedSql;
  };
  const Case cases[] = {
      {"Requests", [](runtime::Settings& s) { s.portalDayRecords = 5; },
       [this](int i, std::string& customer) {
         customer = "kehu0" + std::to_string(i % 3 + 1);
         return testkit::multipartRequest("/HelpDesk/HomeQA_ManageDo.asp",
                                          {{"AddOrEdit", ""}, {"QANumber", customer + "-202601050804" + std::to_string(10 + i)},
                                           {"ReqTypeID", std::to_string(type_)}, {"ImpDegree", "A"}, {"ODSubject", "主题"},
                                           {"ContentPicture", ""}, {"ODContent", "<p>x</p>"}},
                                          {});
       },
       "SELECT COUNT(*) FROM QA_Manage WHERE QANumber LIKE '%-2026010508%'"},
      {"StaffApplications", [](runtime::Settings& s) { s.staffRegistrations = 3; },
       [](int i, std::string& customer) {
         customer.clear();
         return formPost("/NewRegisterDo.asp", {{"UserName", "twin" + std::to_string(i)}, {"TureName", "李四"},
                                                {"UserPassWord", "Pass_09"}, {"PassWord", "Pass_09"},
                                                {"DepartMentID", "1"}});
       },
       "SELECT COUNT(*) FROM ZQ_UserInfor WHERE UserName LIKE 'twin%'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    c.bound(env_.settings);
    other.settings = env_.settings;
    const long long expected = c.name == std::string("Requests") ? 5 : 3;
    std::vector<std::thread> threads;
    for (int i = 0; i < 12; ++i)
      threads.emplace_back([&, i] {
        Session browser("AT-ONCE-" + std::to_string(i));
        std::string customer;
        Request::Init init = c.request(i, customer);
        if (!customer.empty()) browser.set("CurrentCustomer", customer);
        init.remoteAddr = "2001:db8:5:" + std::to_string(i % 4 + 1) + "::1";
        Request request(std::move(init));
        Response response;
        runtime::Environment& host = i % 2 ? other : env_;
        runtime::Dispatcher(host, *host.pages).run(request, response, browser);
      });
    for (auto& t : threads) t.join();
    EXPECT_EQ(scalar(c.storedSql).toInt64(), expected);
  }
}

}  // namespace
}  // namespace lumora
