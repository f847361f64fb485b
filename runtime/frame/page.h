// The page frame: the page base class, the per-request context that holds
// the server objects and the page members the runtime fixes, and the
// process-wide environment the pages share.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "config/quellin.h"
#include "platform/db/db.h"
#include "platform/http/server_objects.h"
#include "platform/sys/clock.h"
#include "platform/sys/eventlog.h"
#include "platform/value/value.h"
#include "runtime/frame/namespace.h"
#include "runtime/frame/shared_values.h"
#include "runtime/frame/waiting_room.h"

namespace lumora::runtime::frame {

class PageRegistry;

// Installation settings: values the pages need that live outside the
// database. Defaults are the system's own; ./run.sh may override them.
struct Settings {
  std::filesystem::path webRoot;       // the web part: static files
  // The upload folder (served at /file/): <data>/file unless the
  // installation names one that several web hosts share. Empty: file/
  // under the web root.
  std::filesystem::path uploadRoot;
  std::filesystem::path registryRoot;  // the registry store of the configuration component
  std::string incName = "Lumora软件";  // default company name of the site customisation
  std::string incURL = "http://127.0.0.1/";
  // The host of the Windows Media Player 6.4 installer the 6.4 player page
  // names as its codebase ("" leaves the address relative).
  std::string mediaPlayerCodebaseHost;
  // SMTP for the mail helpers.
  std::string smtpHost = "127.0.0.1";
  int smtpPort = 25;
  std::string smtpFrom = "oa@localhost";
  std::string smtpUser;
  std::string smtpPassword;
  bool smtpStartTls = false;
  // Whether users' external mail accounts may reach loopback and private
  // addresses (an installation with its own mail server on its network).
  bool mailAllowPrivateHosts = false;
  // Bounds of one POP3 receiving request: new messages fetched per account,
  // bytes read per account, and seconds for the whole request.
  int mailFetchMaxMessages = 200;
  int mailFetchMaxBytes = 50 * 1024 * 1024;
  int mailFetchSeconds = 120;
  // Login throttling: after this many failures of one account from one
  // address, or of one address over all accounts, each further attempt
  // waits 2^(failures - limit) seconds, at most loginLongestDelaySeconds; a
  // count halves after loginQuietSeconds without a failure.
  int loginFailuresBeforeDelay = 5;
  int loginAddressFailuresBeforeDelay = 50;
  int loginLongestDelaySeconds = 900;
  int loginQuietSeconds = 900;
  // The same for one account over all addresses, for attempts without a
  // known-browser pass from addresses where the account has not signed in;
  // it halves after its own quiet time, and a success does not clear it.
  int loginAccountFailuresBeforeDelay = 20;
  int loginAccountQuietSeconds = 86400;
  // The same for one address over the accounts that proved their password
  // from it within knownBrowserDays, which judges their attempts there in
  // place of the address's count over all accounts.
  int loginProvenAddressFailuresBeforeDelay = 50;
  // An attempt that would wait only for others' tries still being tested
  // waits up to this many seconds for them to settle, and at most
  // loginWaitersPerLimit times a count's limit wait on one count at once;
  // the others are told to wait.
  int loginWaitSeconds = 10;
  int loginWaitersPerLimit = 4;
  // How long a browser's known-browser cookie, set at a sign-in, chooses
  // its own failures over its address's to judge the next ones.
  int knownBrowserDays = 180;
  // The password a new account gets when its form leaves the field empty;
  // no page shows it.
  std::string defaultUserPassword = "kadeb";
  // The longest password a form takes where one is chosen (stored as a
  // hash, so any length fits); sign-ins take any length.
  int passwordMaxLength = 64;
  // The outside page the monitor shows as the 24-pixel banner of the
  // bottom bar.
  std::string bannerURL = "about:blank";
  // The site's address as the public reaches it, for the links that mails
  // carry (never taken from a request's Host header).
  std::string siteURL = "http://127.0.0.1:8080/";
  // The largest picture a visitor of the customer portal may store in a
  // picture field of his profile, and the largest file of a customer's
  // request post.
  int portalPictureBytes = 1024 * 1024;
  // A portal customer's editor and panorama uploads that no saved record
  // lists yet: at most so many, of at most so many bytes together.
  int portalUnsavedPictures = 50;
  int portalUnsavedPictureBytes = 16 * 1024 * 1024;
  int portalUploadBytes = 10 * 1024 * 1024;
  // Registrations of portal accounts from one client network within the
  // period, in seconds.
  int portalRegistrations = 10;
  int portalRegistrationSeconds = 3600;
  // What a customer, and all customers from one client network together,
  // store in 24 hours (editor pictures, panoramas, profile pictures and the
  // files of requests, saved or not): at most so many files of so many
  // bytes.
  int portalDayUploads = 200;
  int portalDayUploadBytes = 64 * 1024 * 1024;
  // The records (requests, profiles, applications, uploads: every store)
  // one outsider account, and one network's outsiders together, keep in
  // 24 hours; their text shares the bytes above with the files.
  int portalDayRecords = 240;
  // Staff applications from one client network within the period, in
  // seconds, counted apart from the portal's registrations.
  int staffRegistrations = 10;
  int staffRegistrationSeconds = 3600;
  // Password reset mails of the portal within one hour: per customer
  // account and per client address.
  int portalResetMailsPerAccount = 3;
  int portalResetMailsPerAddress = 10;
  // The prefix the site also answers under ("/quellin/InforForWeb/..."),
  // which absolute addresses of embedded fragments use; "/" and a name.
  std::string sitePrefix = "/quellin/";
  // The largest title picture an article save stores (the reader streams
  // at most as many bytes).
  long long articlePictureMaxBytes = 7500000;
  // The longest a save may run: the start-up sweep leaves younger
  // temporary upload files, which may be another host's save under way.
  int longestSaveSeconds = 3600;
  // How long an editor's picture that no record lists is kept, counted
  // from its upload or from when its last listing went.
  int unlistedPictureSeconds = 86400;
  // How long a host answers the sign-in checks from the generations it has
  // read (0: it reads them on every view); a change made on another host
  // ends the sessions here within that time.
  int signInCacheSeconds = 1;
};

// What all pages of the process share.
struct Environment {
  Settings settings;
  Application application;
  // The in-process form of the shared values (see sharedValues()).
  LocalSharedValues sharedValues;
  // The sign-in generations this host has read lately (sign_ins.h).
  RecentValues recentSignIns;
  // What this host read once from the database and keeps (the key of the
  // known-browser passes), by the connection text it was read through.
  LocalSharedValues keptFromDatabase;
  // The clock's time of the last sweep of faded shared values, in seconds.
  std::atomic<long long> fadedSweptAt{0};
  // The sign-ins of this host that wait for tries in flight.
  WaitingRoom signInWaits;
  sys::EventLog* log = nullptr;
  const sys::Clock* clock = nullptr;
  std::shared_ptr<db::ConnectionFactory> dbFactory;
  // Creates the configuration component PQQuellin.quellin.
  std::function<std::unique_ptr<config::quellin>()> createQuellin;
  const PageRegistry* pages = nullptr;
};

// The per-user settings members (the myconfig start-up).
struct MyConfig {
  Value RefreshTime, MaxRowPerPage, Sound, SysConfig;
};

// The site customisation members (the getsys start-up).
struct SiteConfig {
  Value IncName, IncURL, IncICON, TopBgImg, LoginImg, LoginBgImg, SysName, SystemModels;
  Value title;
};

// One request of one page: the five server objects and the page members.
struct PageContext {
  Environment& env;
  Request& request;
  Response& response;
  Session& session;
  Application& application;
  Server& server;
  std::string library;    // "QuellinSystemTwo"
  std::string pageClass;  // "PQloginverify"

  // The page connection `conn`, opened by the connection start-ups.
  std::unique_ptr<db::Connection> conn;
  // The open page connection; fails like a closed ADO connection when the
  // start-up did not open it.
  db::Connection& db();

  MyConfig myconfig;
  SiteConfig sys;
  // The two descendant lists of the shared functions (departments, request types).
  std::string departmentChildList, reqTypeChildList;
  // The right-code lists of the positions the rights test has read in this
  // request, by position key (nullopt: no row, or a Null list). The pages
  // that write positions' rights empty it (runtime::forgetPositionRights).
  std::map<long long, std::optional<std::string>> positionRights;

  Date now() const { return env.clock->now(); }
  // For times hosts of different zones compare.
  Date universalNow() const { return env.clock->universalNow(); }
  sys::EventLog& log() const { return *env.log; }

  // The database form of the shared values on `conn`, made on first use.
  std::unique_ptr<DatabaseSharedValues> sharedOnDb;
  // On the embedded engine, the host's values beside those of sharedOnDb.
  std::unique_ptr<SplitSharedValues> sharedSplit;
  // How many failures the standard error report has shown in this request.
  int failuresReported = 0;
};

// The values all hosts of the installation share, in the form the page
// connection's text calls for: on a server engine (which several hosts may
// serve) the database form on the page connection; on the embedded engine
// the host's in-process form, save what a sign-in proves, which is in the
// database there too; before a connection is open, the in-process form.
SharedValues& sharedValues(PageContext& ctx);
// Whether another host may change the values unseen here (a server engine).
bool valuesShareHosts(PageContext& ctx);

// Every page class derives from Page and writes its body in I_init.
class Page {
 public:
  virtual ~Page() = default;
  virtual void OnEndPage() {}
  virtual void I_init(PageContext& ctx) = 0;
};

// Stops the page (the end-page error); only the runner catches it.
[[noreturn]] void endPage();

// The standard error report and event-log line for a failure in `method`.
void reportError(PageContext& ctx, std::string_view method, long number,
                 std::string_view description, int line = 0);

// The description and number a failure reports.
struct FailureInfo {
  long number;
  std::string description;
};
FailureInfo describeFailure(std::exception_ptr e);

// Runs fn under the standard error handler named `method`: the end-page
// error passes on; any other failure is reported and the call returns an
// empty result (R{}), so the caller goes on.
template <class F>
std::invoke_result_t<F> guard(PageContext& ctx, std::string_view method, F&& fn) {
  using R = std::invoke_result_t<F>;
  try {
    return fn();
  } catch (const EndPage&) {
    throw;
  } catch (...) {
    const FailureInfo f = describeFailure(std::current_exception());
    reportError(ctx, method, f.number, f.description);
    if constexpr (!std::is_void_v<R>) return R{};
  }
}

}  // namespace lumora::runtime::frame
