// What a visitor of the portal can store, however many accounts he makes:
// registrations from one client network within the period, and the files
// one customer, and all customers of one network together, store in a day
// through every receiver a customer reaches, each refused in its own form;
// sent at once; another network and staff as before.
#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "runtime/files/file_access.h"
#include "runtime/frame/page_runner.h"
#include "runtime/frame/startup.h"
#include "platform/value/vb.h"
#include "tests/helpdesk/portal/portal_fixture.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::FilePart;
using testkit::Reply;

const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00"
                                     "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;", 43);
const std::string kRegistered = "MessageBoxNone.asp?msg=" + urlEncode("恭喜你，注册成功！");
const std::string kUpdated = "MessageBoxNone.asp?msg=" + urlEncode("成功更新个人资料！");
const std::string kTooManyRegistrations =
    "MessageBoxReturn.asp?msg=" + urlEncode("对不起，您所在的网络注册的帐号已经太多，请稍后再试。");
const std::string kDayUploadsText = "对不起，您今天上传的文件已经达到上限，请稍后再试。";
constexpr std::string_view kFormatError = "<LEGEND align=center>插入文件图片发生错误</LEGEND>";

// The same network by the sign-in's unit: an IPv4 address, an IPv6 /48
// over its /64s.
struct Network {
  const char* name;
  std::vector<std::string> addresses;  // taken in turn, one network
  std::string other, third;            // two other networks
};
const Network kNetworks[] = {
    {"IPv4", {"203.0.113.7"}, "203.0.113.8", "198.51.100.9"},
    {"IPv6", {"2001:db8:1:1::5", "2001:db8:1:ffff::9", "2001:db8:1::1"}, "2001:db8:2::1", "2001:db8:3::1"},
};

class PortalBounds : public testkit::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    fill();
    env_.settings.portalRegistrations = 1000;
  }
  // A fresh database, upload folder and clock for the next case.
  void reset() {
    resetDatabase();
    fs::remove_all(uploadDir_);
    fs::create_directories(uploadDir_);
    clock_.set(Date{2026, 1, 5, 8, 3, 9});
    fill();
  }
  // Four customers, a picture field of the profile, a request type and
  // the default flow.
  void fill() {
    for (const char* account : {"kehu01", "kehu02", "kehu03", "kehu04"}) addCustomer(account, "Pass_01");
    exec("INSERT INTO Usr_Fields (TableName, zdmc, XSMC, zdlx, plsx, bnwk) VALUES"
         " ('ZQ_Customer', 'PQphoto', 'photo', '图片型', 1, '0')");
    db().addColumn("ZQ_Customer", {"PQphoto", db::ColumnType::Image, 0});
    type_ = type("硬件");
    flowTemplate("默认", "1");
  }

  Reply sendFrom(const std::string& address, Request::Init init) {
    init.remoteAddr = address;
    return send(std::move(init));
  }
  Reply registerFrom(const std::string& address, const std::string& account, bool withPicture = false) {
    session().set("CurrentCustomer", "");
    return sendFrom(address, testkit::multipartRequest("/HomeNewCustomerDO.asp", profile("add", account),
                                                       withPicture ? pictures() : std::vector<FilePart>{}));
  }
  static Fields profile(const std::string& mode, const std::string& account) {
    Fields f{{"addoreditinfo", mode}, {"UserName", account}, {"TureName", "王五"}, {"EmailAddress", "w@lumora.cn"}};
    for (const char* p : {"UserPassWord", "PassWord"}) f.emplace_back(p, mode == "add" ? "Pass_09" : "");
    return f;
  }
  static std::vector<FilePart> pictures() { return {{"zd1", "a.gif", "image/gif", kGif}}; }

  // The receivers a customer reaches, as his browser posts them: each
  // answers whether it stored the file and, when not, that it was refused
  // in its own form.
  struct Receiver {
    const char* name;
    std::function<bool(PortalBounds&, const std::string& customer, const std::string& address)> store;
  };
  static std::vector<Receiver> receivers() {
    return {
        {"EditorPicture",
         [](PortalBounds& t, const std::string& customer, const std::string& address) {
           t.session().set("CurrentCustomer", customer);
           const Reply r = t.sendFrom(address, testkit::multipartRequest("/HelpDesk/upfile.asp", {},
                                                                        {{"file1", "a.gif", "image/gif", kGif}}));
           return r.body.find(kFormatError) == std::string::npos;
         }},
        {"Panorama",
         [](PortalBounds& t, const std::string& customer, const std::string& address) {
           t.session().set("CurrentCustomer", customer);
           const Reply r = t.sendFrom(address, testkit::multipartRequest("/TWup.asp", {},
                                                                        {{"file1", "a.gif", "image/gif", kGif}},
                                                                        {{"zd", "zd1"}}));
           return r.body.find(kFormatError) == std::string::npos;
         }},
        {"RequestFile",
         [](PortalBounds& t, const std::string& customer, const std::string& address) {
           t.session().set("CurrentCustomer", customer);
           const std::string number = customer + "-202601050803" + std::to_string(10 + t.requests_++);
           const Fields form{{"AddOrEdit", ""},      {"QANumber", number},   {"ReqTypeID", std::to_string(t.type_)},
                             {"ImpDegree", "A"},     {"ODSubject", "主题"},   {"ContentPicture", ""},
                             {"ODContent", "<p>x</p>"}, {"AttachTitle1", "图"}};
           const Reply r = t.sendFrom(address, testkit::multipartRequest("/HelpDesk/HomeQA_ManageDo.asp", form,
                                                                        {{"Attach1", "a.gif", "image/gif", kGif}}));
           if (r.location && r.location->starts_with("HomeQA_ManageSequenceDis.asp")) return true;
           EXPECT_EQ(r.location, "../MessageBoxReturn.asp?msg=" + urlEncode(kDayUploadsText));
           EXPECT_EQ(t.count("QA_Manage", "QANumber = ?", {number}), 0);
           return false;
         }},
        {"ProfilePicture",
         [](PortalBounds& t, const std::string& customer, const std::string& address) {
           t.session().set("CurrentCustomer", customer);
           const Reply r =
               t.sendFrom(address, testkit::multipartRequest("/HomeNewCustomerDO.asp", profile("edit", customer),
                                                             pictures()));
           if (r.location == kUpdated) return true;
           EXPECT_EQ(r.location, "MessageBoxReturn.asp?msg=" + urlEncode(kDayUploadsText));
           return false;
         }},
        {"RegistrationPicture",
         [](PortalBounds& t, const std::string&, const std::string& address) {
           const std::string account = "new" + std::to_string(t.registered_++);
           const Reply r = t.registerFrom(address, account, true);
           if (r.location == kRegistered) return true;
           EXPECT_EQ(r.location, "MessageBoxReturn.asp?msg=" + urlEncode(kDayUploadsText));
           EXPECT_EQ(t.count("ZQ_Customer", "UserName = ?", {account}), 0);
           return false;
         }},
    };
  }

  // What the customers' stores left: files in the upload folder and
  // pictures in profile rows.
  long long storedFiles() {
    long long n = 0;
    for (const auto& e : fs::directory_iterator(uploadDir_)) n += e.is_regular_file() ? 1 : 0;
    return n + count("ZQ_Customer", "PQphoto IS NOT NULL");
  }

  long long type_ = 0;
  int requests_ = 0, registered_ = 0;
};

// A network's registrations are bounded in the period; past it the page's
// refusal, and nothing is stored. Another network registers meanwhile, and
// the network again once the period has passed.
TEST_F(PortalBounds, RegistrationsOfOneNetworkAreBoundedInThePeriod) {
  env_.settings.portalRegistrations = 3;
  env_.settings.portalRegistrationSeconds = 3600;
  for (const Network& net : kNetworks) {
    SCOPED_TRACE(net.name);
    reset();
    int n = 0;
    const auto next = [&] { return net.addresses[n % net.addresses.size()]; };
    for (; n < 3; ++n) {
      EXPECT_EQ(registerFrom(next(), "kehu1" + std::to_string(n)).location, kRegistered);
      clock_.advanceSeconds(1000);
    }
    EXPECT_EQ(registerFrom(next(), "kehu19").location, kTooManyRegistrations);
    EXPECT_EQ(count("ZQ_Customer", "UserName = 'kehu19'"), 0);
    EXPECT_EQ(count("OA_PortalRegistration"), 3);
    EXPECT_EQ(registerFrom(net.other, "kehu20").location, kRegistered);
    // The first registration's hour has passed: one more, not two.
    clock_.advanceSeconds(601);
    EXPECT_EQ(registerFrom(next(), "kehu21").location, kRegistered);
    EXPECT_EQ(registerFrom(next(), "kehu22").location, kTooManyRegistrations);
    EXPECT_EQ(count("ZQ_Customer", "UserName LIKE 'kehu2%'"), 2);
  }
}

// Registrations sent at once from one network keep the bound: the others
// are refused, and none of them left a row.
TEST_F(PortalBounds, RegistrationsAtOnceKeepTheBound) {
  env_.settings.portalRegistrations = 3;
  env_.application.set(runtime::kConnectStringKey, connectString_);
  std::vector<std::string> answers(12);
  std::vector<std::thread> threads;
  for (int i = 0; i < 12; ++i)
    threads.emplace_back([&, i] {
      Session browser("AT-ONCE-" + std::to_string(i));
      Request::Init init = testkit::multipartRequest("/HomeNewCustomerDO.asp", profile("add", "twin" + std::to_string(i)), {});
      init.remoteAddr = i % 2 ? "2001:db8:5:1::1" : "2001:db8:5:2::1";
      Request request(std::move(init));
      Response response;
      runtime::Dispatcher(env_, *env_.pages).run(request, response, browser);
      answers[i] = response.redirectTarget().value_or(response.body());
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(count("ZQ_Customer", "UserName LIKE 'twin%'"), 3);
  EXPECT_EQ(std::count(answers.begin(), answers.end(), kRegistered), 3);
  EXPECT_EQ(std::count(answers.begin(), answers.end(), kTooManyRegistrations), 9);
}

// One network's customers share one day, whichever accounts and receivers
// they spread it over; each receiver refuses in its own form and stores
// nothing. Another network stores as before; a customer's own day holds
// from any network; the next day the network stores again.
TEST_F(PortalBounds, OneNetworksAccountsShareOneDayOverEveryReceiver) {
  const std::vector<Receiver> all = receivers();
  env_.settings.portalDayUploads = static_cast<int>(all.size());
  for (const Network& net : kNetworks) {
    SCOPED_TRACE(net.name);
    reset();
    const std::string accounts[] = {"kehu01", "kehu02", "kehu03"};
    for (std::size_t i = 0; i < all.size(); ++i) {
      SCOPED_TRACE(all[i].name);
      EXPECT_TRUE(all[i].store(*this, accounts[i % 3], net.addresses[i % net.addresses.size()]));
      clock_.advanceSeconds(1);
    }
    const long long full = storedFiles();
    EXPECT_EQ(full, static_cast<long long>(all.size()));
    for (const Receiver& r : all)
      for (const std::string& account : accounts) {
        SCOPED_TRACE(std::string(r.name) + " " + account);
        EXPECT_FALSE(r.store(*this, account, net.addresses.back()));
      }
    EXPECT_EQ(storedFiles(), full);
    // Another network's customer stores as before; kehu01, who stored two
    // in the first network, stores three more in a third and no more (the
    // registration is a new account's, within the third network's day).
    for (const Receiver& r : all) {
      SCOPED_TRACE(r.name);
      EXPECT_TRUE(r.store(*this, "kehu04", net.other));
    }
    std::vector<bool> kehu01;
    for (const Receiver& r : all) kehu01.push_back(r.store(*this, "kehu01", net.third));
    EXPECT_EQ(kehu01, (std::vector<bool>{true, true, true, false, true}));
    clock_.advanceSeconds(86400);
    for (const Receiver& r : all) {
      SCOPED_TRACE(r.name);
      EXPECT_TRUE(r.store(*this, "kehu02", net.addresses.front()));
    }
  }
}

// A customer who uploads a picture and saves a request listing it each
// second stores at most his day's files; past them the picture dialog
// refuses as it refuses any file, his requests still save (within the
// day's records and bytes), and the next day he stores again. A listed
// picture counts as much as an unsaved one.
TEST_F(PortalBounds, SavingARequestEverySecondStoresOneDaysFiles) {
  env_.settings.portalDayUploads = 5;
  session().set("CurrentCustomer", "kehu01");
  const auto saveWithPicture = [&](int i) {
    const Reply up = postMultipart("/HelpDesk/upfile.asp", {}, {{"file1", "a.gif", "image/gif", kGif}});
    const bool stored = up.body.find(kFormatError) == std::string::npos;
    const std::string picture = stored ? query("SELECT PictureName FROM OA_PictureUpload ORDER BY UploadID DESC")
                                             .row()[0].toText() : std::string("none.gif");
    const std::string number = "kehu01-2026010508" + std::to_string(1000 + i);
    const Reply saved = postMultipart(
        "/HelpDesk/HomeQA_ManageDo.asp",
        {{"AddOrEdit", ""}, {"QANumber", number}, {"ReqTypeID", std::to_string(type_)}, {"ImpDegree", "A"},
         {"ODSubject", "主题"}, {"ContentPicture", "*" + picture}, {"ODContent", "<img src=\"../file/" + picture + "\">"}},
        {});
    EXPECT_THAT(saved.location.value_or(""), HasSubstr("HomeQA_ManageSequenceDis.asp")) << i;
    clock_.advanceSeconds(1);
    return stored;
  };
  int stored = 0;
  for (int i = 0; i < 8; ++i) stored += saveWithPicture(i) ? 1 : 0;
  EXPECT_EQ(stored, 5);
  EXPECT_EQ(count("QA_Manage", "UserName = 'kehu01'"), 8);
  EXPECT_EQ(count("OA_PictureUpload", "UnlistedSince IS NULL"), 5);
  clock_.advanceSeconds(86400 - 8);
  EXPECT_TRUE(saveWithPicture(8));
}

// A post of several files is within the day as a whole or not at all, and
// one without files still saves within the day's records and bytes.
TEST_F(PortalBounds, ARequestsFilesCountTogether) {
  env_.settings.portalDayUploads = 2;
  session().set("CurrentCustomer", "kehu01");
  const auto save = [&](const std::string& number, const std::vector<FilePart>& files) {
    return postMultipart("/HelpDesk/HomeQA_ManageDo.asp",
                         {{"AddOrEdit", ""}, {"QANumber", number}, {"ReqTypeID", std::to_string(type_)},
                          {"ImpDegree", "A"}, {"ODSubject", "主题"}, {"ODContent", "<p>x</p>"}},
                         files);
  };
  const Reply three = save("kehu01-20260105080310", {{"Attach1", "a.txt", "", std::string(10, 'a')},
                                                     {"Attach2", "b.txt", "", std::string(20, 'b')},
                                                     {"Attach3", "c.txt", "", std::string(20, 'c')}});
  EXPECT_EQ(three.location, "../MessageBoxReturn.asp?msg=" + urlEncode(kDayUploadsText));
  EXPECT_EQ(count("OA_XingWenAttach"), 0);
  EXPECT_EQ(count("OA_PortalStore"), 0);
  const Reply two = save("kehu01-20260105080311", {{"Attach1", "a.txt", "", std::string(10, 'a')},
                                                   {"Attach2", "b.txt", "", std::string(15, 'b')}});
  EXPECT_THAT(two.location.value_or(""), HasSubstr("HomeQA_ManageSequenceDis.asp"));
  EXPECT_EQ(count("OA_XingWenAttach"), 2);
  EXPECT_THAT(save("kehu01-20260105080312", {}).location.value_or(""), HasSubstr("HomeQA_ManageSequenceDis.asp"));
}

// Uploads sent at once by one network's accounts to both picture
// receivers keep the network's day.
TEST_F(PortalBounds, UploadsAtOnceKeepTheNetworksDay) {
  env_.settings.portalDayUploads = 5;
  env_.settings.portalUnsavedPictures = 1000;
  env_.application.set(runtime::kConnectStringKey, connectString_);
  std::vector<std::thread> threads;
  for (int i = 0; i < 24; ++i)
    threads.emplace_back([&, i] {
      Session browser("AT-ONCE-" + std::to_string(i));
      browser.set("CurrentCustomer", "kehu0" + std::to_string(1 + i % 4));
      Request::Init init = testkit::multipartRequest(i % 2 ? "/TWup.asp" : "/HelpDesk/upfile.asp", {},
                                                     {{"file1", "a.gif", "image/gif", kGif}}, {{"zd", "zd1"}});
      init.remoteAddr = "198.51.100.20";
      Request request(std::move(init));
      Response response;
      runtime::Dispatcher(env_, *env_.pages).run(request, response, browser);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(storedFiles(), 5);
  EXPECT_EQ(count("OA_PictureUpload"), 5);
  EXPECT_EQ(scalar("SELECT SUM(Files) FROM OA_PortalStore").toInt64(), 5);
}

// Staff store as before from a network whose customers have used their
// day, and their uploads count in no customer's day.
TEST_F(PortalBounds, StaffAreUnbounded) {
  env_.settings.portalDayUploads = 1;
  const std::string address = "203.0.113.7";
  ASSERT_TRUE(receivers()[0].store(*this, "kehu01", address));
  newSession();
  signIn("clerk");
  for (const char* receiver : {"/HelpDesk/upfile.asp", "/upfile.asp", "/TWup.asp"})
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(receiver);
      const Reply r = sendFrom(address, testkit::multipartRequest(receiver, {}, {{"file1", "a.gif", "image/gif", kGif}},
                                                                   {{"zd", "zd1"}}));
      EXPECT_THAT(r.body, Not(HasSubstr(kFormatError)));
    }
  EXPECT_EQ(count("OA_PictureUpload"), 10);
  EXPECT_EQ(count("OA_PortalStore"), 1);
}

// The records go once no bound reads them; the day's stay.
TEST_F(PortalBounds, TheSweepForgetsPastRecordsOnly) {
  env_.settings.portalRegistrationSeconds = 3600;
  registerFrom("203.0.113.7", "kehu10", true);
  clock_.advanceSeconds(7200);
  registerFrom("203.0.113.7", "kehu11", true);
  runtime::sweepUnlistedPictures(env_, clock_.now());
  EXPECT_EQ(count("OA_PortalRegistration"), 1);
  EXPECT_EQ(count("OA_PortalStore"), 2);
  runtime::sweepUnlistedPictures(env_, vb::dateAdd("s", 86400 - 7199, clock_.now()));
  EXPECT_EQ(count("OA_PortalStore"), 1);
  EXPECT_EQ(scalar("SELECT Customer FROM OA_PortalStore").toText(), "kehu11");
}

}  // namespace
}  // namespace lumora
