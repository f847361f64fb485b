// lumora-server: prepares a data folder (database, first account, connection
// text) and serves the suite over HTTP.
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "config/dblinksetup_core.h"
#include "config/passed_over.h"
#include "config/quellin.h"
#include "config/store_mark.h"
#include "config/served_folders.h"
#include "config/store_places.h"
#include "libs/all_pages.h"
#include "platform/db/schema.h"
#include "platform/db/statement_count.h"
#include "platform/http/folder_calls.h"
#include "platform/http/host.h"
#include "platform/http/later_removals.h"
#include "platform/sys/clock.h"
#include "platform/sys/eventlog.h"
#include "platform/sys/registry.h"
#include "platform/sys/registry_hosts.h"
#include "platform/sys/registry_restarts.h"
#include "platform/sys/registry_served.h"
#include "platform/sys/settings.h"
#include "runtime/setup/data_folder.h"
#include "runtime/setup/install.h"
#include "runtime/setup/picture_upgrade.h"
#include "runtime/setup/server_folders.h"
#include "runtime/setup/store_place.h"
#include "runtime/files/attachment_store.h"
#include "runtime/files/upload.h"
#include "runtime/frame/page_runner.h"
#include "runtime/frame/startup.h"
#include "runtime/access/password.h"
#include "runtime/files/file_access.h"
#include "lumora/source_dir.h"

namespace fs = std::filesystem;
using namespace lumora;
using config::ServedFolders;
using config::privateFoldersOf;
using config::servedFolderRefusal;
using config::strayFileFolderNotice;

namespace {

// The system clock moved on by the seconds a file names (the calls' clock
// reads the same; no file, no shift): browser tests pass the chat rooms'
// idle time with it instead of waiting on the wall clock.
class ShiftedClock final : public sys::Clock {
 public:
  double seconds() const override { return base_.seconds() + shift(); }
  double timer() const override {
    const double t = std::fmod(seconds(), 86400.0);
    return t < 0 ? t + 86400.0 : t;
  }
  Date universalNow() const override {
    return Date::fromSerial(base_.universalNow().serial() + shift() / 86400.0);
  }
  Date now() const override {
    const long long whole = static_cast<long long>(std::floor(seconds()));
    const long long day = whole >= 0 ? whole / 86400 : -((-whole + 86399) / 86400);
    const long long rest = whole - day * 86400;
    Date d = Date::fromDayNumber(day);
    d.hour = static_cast<int>(rest / 3600);
    d.minute = static_cast<int>(rest % 3600 / 60);
    d.second = static_cast<int>(rest % 60);
    return d;
  }

 private:
  static double shift() {
    http::detail::ShiftFile* const shift = http::detail::ShiftFile::process();
    return shift ? shift->seconds() : 0;
  }
  sys::SystemClock base_;
};

struct Options {
  unsigned short port = 8080;
  std::string address = "127.0.0.1";
  fs::path data = sys::kDefaultDataFolder;
  fs::path web = fs::path(LUMORA_SOURCE_DIR) / "web";
  // The static set the build draws, served after the web folder.
  fs::path staticSet = LUMORA_STATIC_DIR;
  std::string database = "LumoraOA";
  bool prepareOnly = false;
  bool sample = false;  // a first start writes the sample database's connection text
};

// How long a restart goes on trying a new database that another program
// holds locked: shorter than the set-up tool's wait for the hosts' records
// by the time a host needs to record that it kept its database, so that
// the tool reads why.
constexpr std::chrono::seconds kPreparingMargin{5};
constexpr auto kPreparingTurns = config::dblink::kRestartWait - kPreparingMargin;

// The longest time a setting in seconds takes: far beyond any bound, and
// within what the dates the pages compute with reach from today.
constexpr long long kMostSeconds = 1'000'000'000;

// Installation settings from the environment; unset ones keep their
// defaults, and a value a setting cannot take is refused
// (sys::SettingRefused).
void readSettings(runtime::Settings& s) {
  auto text = [](const char* name, std::string& into) { into = sys::textSetting(name, into); };
  // A count or size past what the setting holds stands at its end, never wraps.
  auto number = [](const char* name, int& into) { into = sys::boundSetting(name, into); };
  auto seconds = [](const char* name, int& into) {
    into = static_cast<int>(sys::numberSetting(name, into, 0, kMostSeconds));
  };
  auto within = [](const char* name, int& into, int least, int most) {
    into = static_cast<int>(sys::numberSetting(name, into, least, most));
  };
  auto address = [](const char* name, std::string& into) { into = sys::addressSetting(name, into); };
  auto flag = [](const char* name, bool& into) { into = sys::switchSetting(name, into); };
  text("LUMORA_INC_NAME", s.incName);
  address("LUMORA_INC_URL", s.incURL);
  s.smtpHost = sys::hostSetting("LUMORA_SMTP_HOST", s.smtpHost);
  within("LUMORA_SMTP_PORT", s.smtpPort, 1, 65535);
  s.smtpFrom = sys::mailAddressSetting("LUMORA_SMTP_FROM", s.smtpFrom);
  text("LUMORA_SMTP_USER", s.smtpUser);
  text("LUMORA_SMTP_PASSWORD", s.smtpPassword);
  flag("LUMORA_SMTP_STARTTLS", s.smtpStartTls);
  flag("LUMORA_MAIL_ALLOW_PRIVATE_HOSTS", s.mailAllowPrivateHosts);
  number("LUMORA_MAIL_FETCH_MESSAGES", s.mailFetchMaxMessages);
  number("LUMORA_MAIL_FETCH_BYTES", s.mailFetchMaxBytes);
  seconds("LUMORA_MAIL_FETCH_SECONDS", s.mailFetchSeconds);
  number("LUMORA_LOGIN_FAILURES", s.loginFailuresBeforeDelay);
  s.articlePictureMaxBytes = sys::boundSetting("LUMORA_ARTICLE_PICTURE_BYTES", s.articlePictureMaxBytes, 1LL);
  // The prefix the site also answers under, as "/name/"; "/" alone for none.
  s.sitePrefix = sys::sitePathSetting("LUMORA_SITE_PREFIX", s.sitePrefix);
  number("LUMORA_LOGIN_ADDRESS_FAILURES", s.loginAddressFailuresBeforeDelay);
  seconds("LUMORA_LOGIN_LONGEST_DELAY", s.loginLongestDelaySeconds);
  seconds("LUMORA_LOGIN_QUIET", s.loginQuietSeconds);
  number("LUMORA_LOGIN_ACCOUNT_FAILURES", s.loginAccountFailuresBeforeDelay);
  seconds("LUMORA_LOGIN_ACCOUNT_QUIET", s.loginAccountQuietSeconds);
  number("LUMORA_LOGIN_PROVEN_FAILURES", s.loginProvenAddressFailuresBeforeDelay);
  seconds("LUMORA_LOGIN_WAIT_SECONDS", s.loginWaitSeconds);
  number("LUMORA_LOGIN_WAITERS", s.loginWaitersPerLimit);
  // Days a pass lasts: its end is a date the pages compute.
  within("LUMORA_KNOWN_BROWSER_DAYS", s.knownBrowserDays, 0, 36500);
  text("LUMORA_DEFAULT_USER_PASSWORD", s.defaultUserPassword);
  // A password a form takes is one a sign-in checks (at most 1 MiB, four
  // bytes a character).
  within("LUMORA_PASSWORD_MAX_LENGTH", s.passwordMaxLength, 1, 262144);
  address("LUMORA_BANNER_URL", s.bannerURL);
  s.siteURL = sys::siteAddressSetting("LUMORA_SITE_URL", s.siteURL);
  number("LUMORA_PORTAL_PICTURE_BYTES", s.portalPictureBytes);
  number("LUMORA_PORTAL_UNSAVED_PICTURES", s.portalUnsavedPictures);
  number("LUMORA_PORTAL_UNSAVED_PICTURE_BYTES", s.portalUnsavedPictureBytes);
  number("LUMORA_PORTAL_UPLOAD_BYTES", s.portalUploadBytes);
  number("LUMORA_PORTAL_REGISTRATIONS", s.portalRegistrations);
  seconds("LUMORA_PORTAL_REGISTRATION_SECONDS", s.portalRegistrationSeconds);
  number("LUMORA_PORTAL_DAY_UPLOADS", s.portalDayUploads);
  number("LUMORA_PORTAL_DAY_UPLOAD_BYTES", s.portalDayUploadBytes);
  number("LUMORA_PORTAL_DAY_RECORDS", s.portalDayRecords);
  number("LUMORA_STAFF_REGISTRATIONS", s.staffRegistrations);
  seconds("LUMORA_STAFF_REGISTRATION_SECONDS", s.staffRegistrationSeconds);
  number("LUMORA_RESET_MAILS_PER_ACCOUNT", s.portalResetMailsPerAccount);
  number("LUMORA_RESET_MAILS_PER_ADDRESS", s.portalResetMailsPerAddress);
  seconds("LUMORA_LONGEST_SAVE_SECONDS", s.longestSaveSeconds);
  seconds("LUMORA_UNLISTED_PICTURE_SECONDS", s.unlistedPictureSeconds);
  seconds("LUMORA_SIGN_IN_CACHE_SECONDS", s.signInCacheSeconds);
}

// Everything else the server takes from its environment. All of it is
// read at the start, before anything is written, so that a value it
// cannot take ends the start in one line.
struct StartSettings {
  std::optional<fs::path> uploads;  // the upload folder named
  std::string proxySecret;
  int hashes = 1;
  std::size_t checkBytes = 0;
  bool siteNamed = false;
  std::size_t visitorSessions = 0, hashesWaiting = 0, connections = 0;
  http::HostOptions host;
};

StartSettings readStartSettings(runtime::Settings& settings, int pageThreads, bool uploadsJudgedLater) {
  StartSettings o;
  readSettings(settings);
  // A host's by its path: what is there is judged with the folder, on its
  // judge's helper (UploadJudge).
  o.uploads = sys::folderSetting("LUMORA_UPLOAD_DIR", uploadsJudgedLater ? sys::FolderUse::Path : sys::FolderUse::Made);
  o.proxySecret = sys::textSetting("LUMORA_PROXY_SECRET", "");
  // Half the page threads may hash passwords at once, each in a helper
  // process; the rest serve pages.
  const int halfThePageThreads = std::max(1, pageThreads / 2);
  o.hashes = static_cast<int>(sys::numberSetting("LUMORA_PASSWORD_HASHES", halfThePageThreads, 1, 64));
  // The longest password checked; never below one a form lets be chosen,
  // of characters of up to four bytes, which could not be checked after.
  o.checkBytes = static_cast<std::size_t>(
      sys::numberSetting("LUMORA_PASSWORD_CHECK_BYTES", runtime::kDefaultPasswordCheckBytes, 1, 1 << 20));
  o.siteNamed = sys::settingValue("LUMORA_SITE_URL").has_value();
  // Sessions nobody signed in to that are held at once (visitors'; the
  // oldest go first) and connections one client address may hold.
  auto count = [](const char* name, std::size_t fallback) { return sys::boundSetting(name, fallback); };
  o.visitorSessions = count("LUMORA_VISITOR_SESSIONS", http::SessionStore::kDefaultVisitorLimit);
  // Sign-in hashes in turn that wait for a helper at once; past them one is
  // told to wait.
  o.hashesWaiting = count("LUMORA_PASSWORD_HASHES_WAITING", runtime::kDefaultPasswordHashesWaiting);
  o.connections = count("LUMORA_DB_CONNECTIONS", 0);
  o.host.connectionsPerAddress = count("LUMORA_CONNECTIONS_PER_ADDRESS", o.host.connectionsPerAddress);
  o.host.descriptorReserve = count("LUMORA_DESCRIPTOR_RESERVE", o.host.descriptorReserve);
  o.host.bodyMinBytes = count("LUMORA_BODY_MIN_BYTES", o.host.bodyMinBytes);
  // The balancers of a deployment of several hosts (deploy/): their
  // X-Real-IP names the client.
  o.host.trustedProxies = sys::ipAddressesSetting("LUMORA_TRUSTED_PROXIES");
  // Read by the platform where they are used: judged here, at the start.
  db::keepStatementsSetting();
  db::defaultSchemaDir();
  return o;
}

// The address the links of mails name when LUMORA_SITE_URL names none:
// the server's own, or the machine's name where it listens on every
// address.
std::string ownSiteURL(std::string host, unsigned short port) {
  if (host.empty() || host == "0.0.0.0" || host == "::") {
    char name[256] = {};
    host = ::gethostname(name, sizeof name - 1) == 0 && name[0] ? name : "127.0.0.1";
  } else if (host.find(':') != std::string::npos) {
    host = "[" + host + "]";
  }
  return "http://" + host + ":" + std::to_string(port) + "/";
}

// Ends the process as a kill would, right after the named step of a
// database's preparation (schema, sa, sample), when LUMORA_TEST_STOP_AFTER
// names it: the tests' way to cut a first start short at a known point.
void stopAfterIfAsked(std::string_view step) {
  const char* v = std::getenv("LUMORA_TEST_STOP_AFTER");
  if (v && step == v) ::raise(SIGKILL);
}

enum class MarkStore { Yes, No };

// A preparation that found the database served by another installation.
class ForeignMark : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Creates or migrates the database the registry names, with its first
// account, loads the sample organisation into a new sample database and,
// for a host, marks the database as its store's. A first start is one
// transaction, so that one cut short leaves nothing and the next start is
// a first start again; hosts that start at once take turns. Passwords made
// here are printed once, after they are stored. False, with why in
// `refusedWhy` when given, when a setting or the sample refused it.
bool prepareDatabaseOf(const config::quellin& component, const std::string& connectString,
                       db::ConnectionFactory& factory, MarkStore mark, const fs::path& uploadRoot,
                       const runtime::PageRegistry& pages, std::string* refusedWhy = nullptr,
                       std::string* identity = nullptr) {
  auto conn = factory.open(connectString);
  std::optional<std::string> saCreated, samplePassword;
  const std::string store = mark == MarkStore::Yes ? config::storeId(component.root()) : "";
  const std::string named = db::ConnectionText::parse(connectString).database;
  const std::string sa = sys::textSetting("LUMORA_SA_PASSWORD", "");
  const std::string given = sys::textSetting("LUMORA_SAMPLE_PASSWORD", "");
  {
    auto tx = conn->begin();
    conn->holdUntilCommit("schema", "apply");
    const bool created = !conn->tableExists("ZQ_UserInfor");
    const bool sample =
        created && iequals(db::ConnectionText::parse(connectString).database, runtime::kSampleDatabase);
    const bool saMissing =
        created || conn->query("SELECT UserName FROM ZQ_UserInfor WHERE UserName = ?", {"sa"}).eof();
    // A password the login form refuses would make an account nobody can
    // sign in to: refuse it before anything is made.
    for (const auto& [name, used, v] : {std::tuple{"LUMORA_SA_PASSWORD", saMissing, &sa},
                                        std::tuple{"LUMORA_SAMPLE_PASSWORD", sample, &given}}) {
      if (used && !v->empty() && !runtime::isLoginFormPassword(*v)) {
        const std::string why = std::string(name) + " may hold only letters, digits and \"_\": the login form refuses"
                                " anything else. No account was created; set it again and start once more.";
        std::cerr << why << "\n";
        if (refusedWhy) *refusedWhy = why;
        return false;
      }
    }
    runtime::prepareDatabase(*conn, uploadRoot, &pages);
    // Made with the schema, under its lock: hosts preparing together read
    // the one the first made.
    const std::string madeIdentity = runtime::prepareDatabaseIdentity(*conn, named);
    if (identity) *identity = madeIdentity;
    stopAfterIfAsked("schema");
    saCreated = runtime::ensureSaAccount(*conn, !sa.empty() ? std::optional<std::string>(sa) : std::nullopt);
    stopAfterIfAsked("sa");
    if (sample) {
      samplePassword = !given.empty() ? given : runtime::randomPassword();
      try {
        runtime::loadSampleData(*conn, *samplePassword);
      } catch (const std::exception& e) {
        const std::string why = std::string("The sample data could not be loaded: ") + e.what();
        std::cerr << why << "\n";
        if (refusedWhy) *refusedWhy = why;
        return false;
      }
      stopAfterIfAsked("sample");
    }
    if (!store.empty()) {
      // Judged again under the schema lock: a mark another installation's
      // hosts refresh is never replaced here, even when the judgement
      // before the start could not read every database.
      for (const config::StoreMark& m : config::marksIn(*conn, named))
        if (m.storeId != store && m.age) {
          config::MarkVerdict v;
          v.kind = config::MarkVerdict::Kind::Foreign;
          v.database = named;
          v.others = {m};
          v.store = component.root();
          throw ForeignMark(config::foreignMarkText(v, config::MarkReader::Host));
        }
      runtime::markStore(*conn, {store, runtime::storePath(component.root())}, named);
    }
    tx.commit();
  }
  conn->releaseMemory();  // what the upgrade's steps read serves no page
  if (saCreated && sa.empty())
    std::cout << "The account sa was created with the password: " << *saCreated
              << "\n(shown this once; set LUMORA_SA_PASSWORD to choose it)\n";
  if (samplePassword && given.empty())
    std::cout << "The sample accounts (zhangwei, lina, zhaolei, ...) were created with the"
                 " password: " << *samplePassword
              << "\n(shown this once; set LUMORA_SAMPLE_PASSWORD to choose it)\n";
  return true;
}

int usage() {
  std::cerr << "usage: lumora-server [--port N] [--address A] [--data DIR] [--web DIR]"
               " [--static DIR] [--database LumoraOA|LumoraOASample] [--sample] [--prepare-only]\n";
  return 2;
}

// A port as --port gives it: a whole number from 0 (any free one) to 65535.
bool parsePort(const char* v, unsigned short& port) {
  const std::string text = v;
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const int n = std::stoi(text);
  if (n > 65535) return false;
  port = static_cast<unsigned short>(n);
  return true;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--prepare-only") {
      o.prepareOnly = true;
    } else if (a == "--sample") {
      o.sample = true;
      o.database = runtime::kSampleDatabase;
    } else if ((a == "--port" || a == "--data" || a == "--web" || a == "--static" ||
                a == "--database" || a == "--address") && (v = next())) {
      if (a == "--port" && !parsePort(v, o.port)) return false;
      if (a == "--data") o.data = v;
      if (a == "--web") o.web = v;
      if (a == "--static") o.staticSet = v;
      if (a == "--database") o.database = v;
      if (a == "--address") o.address = v;
    } else {
      return false;
    }
  }
  return true;
}

// A start that cannot go on, said in one line on standard error: what
// failed and what the administrator can do.
class StartFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// SIGINT and SIGTERM stop the server; SIGHUP restarts the web application
// (the set-up tool's restart script and the backup tool's restore send it),
// so the next page reads the connection text anew.
sigset_t waitedSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// The one thread that takes the waited signals, from the server's first
// moment on. A restart asked while the server starts is made once it
// serves; a stop asked then ends it as the signal would, its entry in the
// hosts list taken out first.
class SignalTaker {
 public:
  explicit SignalTaker(const sigset_t& set) : set_(set) {
    std::thread([this] { run(); }).detach();
  }
  void whileStarting(std::function<void()> beforeEnd) {
    std::lock_guard lock(m_);
    beforeEnd_ = std::move(beforeEnd);
  }
  void serving(std::function<void()> restart, std::function<void()> stop) {
    std::lock_guard lock(m_);
    restart_ = std::move(restart);
    stop_ = std::move(stop);
    // Asked again, now that it can be made: the thread makes it in turn.
    if (restartAsked_) ::kill(::getpid(), SIGHUP);
    restartAsked_ = false;
  }

 private:
  void run() {
    for (;;) {
      int sig = 0;
      if (sigwait(&set_, &sig) != 0) continue;
      std::unique_lock lock(m_);
      if (sig == SIGHUP) {
        if (!restart_) {
          restartAsked_ = true;
          continue;
        }
        const auto restart = restart_;
        lock.unlock();
        restart();
        continue;
      }
      if (stop_) {
        const auto stop = stop_;
        lock.unlock();
        stop();
        return;
      }
      const auto beforeEnd = beforeEnd_;
      lock.unlock();
      if (beforeEnd) beforeEnd();
      ::signal(sig, SIG_DFL);
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, sig);
      pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
      ::raise(sig);
      std::_Exit(128 + sig);
    }
  }

  sigset_t set_;
  std::mutex m_;
  std::function<void()> beforeEnd_, restart_, stop_;
  bool restartAsked_ = false;
};

// The data folder, made when missing, as an absolute path; one the server
// cannot write is refused now rather than at its first file.
fs::path usableDataFolder(const fs::path& given) {
  std::error_code ec;
  const fs::path data = fs::absolute(given, ec).lexically_normal();
  const auto problem = config::folderProblem(data, config::MakeFolder::Yes);
  if (!problem) return data;
  switch (problem->kind) {
    case config::FolderProblem::Kind::NotAFolder:
      throw StartFailure("--data 指定的 " + data.string() + " 是文件，不是文件夹：请用 --data 指定数据文件夹。");
    case config::FolderProblem::Kind::Missing:
      throw StartFailure("无法创建数据文件夹 " + data.string() + "（" + problem->why +
                         "）：请用 --data 指定服务器可以写入的文件夹。");
    case config::FolderProblem::Kind::NotWritable:
      break;
  }
  throw StartFailure("无法写入数据文件夹 " + data.string() + "（" + problem->why +
                     "）：请让运行服务器的账户可以写入它，或用 --data 指定另一个文件夹。");
}

// Takes the server's entry out of the hosts list however the start ends.
struct Unlisted {
  std::shared_ptr<sys::HostRecord> record;
  ~Unlisted() {
    if (record) record->remove();
  }
};

// What the marks of the database a connection text names say to this
// installation; nullopt when they cannot be read (the database server is
// down): the preparation then says why it cannot go on.
std::optional<config::MarkVerdict> judgeDatabase(const std::string& text, const std::string& storeId,
                                                 const fs::path& registryRoot) {
  try {
    return config::judgeMarks(text, config::readMarks(text), storeId, registryRoot);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Whether a host may serve the database: not when another installation
// serves it or its partner, except an earlier build's mark on the database
// alone, which the first host of this build to start takes, nor when a
// twin of this installation serves it.
bool refused(const std::optional<config::MarkVerdict>& v) {
  return v && ((v->kind == config::MarkVerdict::Kind::Foreign && !v->earlier) ||
               v->kind == config::MarkVerdict::Kind::Twin);
}

// The refusal of a database, or of the folder of embedded databases, that
// another installation uses, in one line for the reader.
std::optional<std::string> refusalOf(const std::string& text, const std::optional<config::MarkVerdict>& v,
                                     const fs::path& registryRoot, config::MarkReader reader) {
  const auto place = config::embeddedFolderRefusal(
      registryRoot, text,
      reader == config::MarkReader::Host ? config::PlaceReader::Host : config::PlaceReader::CommandLine);
  if (place) return place->line;
  if (!refused(v)) return std::nullopt;
  return v->kind == config::MarkVerdict::Kind::Twin ? config::twinMarkText(*v, reader)
                                                     : config::foreignMarkText(*v, reader);
}

// The connection text the host serves, which a restart changes only when
// it may serve the new one; the mark's refresh reads it.
class ServedText {
 public:
  std::string get() const {
    std::lock_guard lock(m_);
    return text_;
  }
  void set(std::string text) {
    std::lock_guard lock(m_);
    text_ = std::move(text);
  }

 private:
  mutable std::mutex m_;
  std::string text_;
};

// An embedded folder outside the data folder carries this installation's
// record before a database is first opened there (the store's id is made
// before). The refusal in one line, when it is another's or cannot be
// written.
std::optional<std::string> claimOutsideFolder(const fs::path& registryRoot, const fs::path& data,
                                              const std::string& text, std::vector<std::string>* told) {
  std::optional<config::PlaceRefusal> claimed;
  try {
    config::storeId(registryRoot);
    claimed = config::claimOutsideEmbeddedFolder(registryRoot, data, text, config::PlaceReader::Host, told);
  } catch (const std::exception& e) {
    return "无法在嵌入式数据库的文件夹 " + config::embeddedFolderOf(text, std::nullopt).string() + " 中记下本安装（" +
           e.what() + "）：请让运行服务器的账户可以写入它。";
  }
  if (claimed) return claimed->line;
  return std::nullopt;
}

// The upload folder's judgement. Every call a start makes on the upload
// folder (the setting's check, whether it is another installation's, its
// making, its identity in the hosts list, where it really lies, its modes,
// its record, the sweep of cut-short saves), and those of each restart, are
// made in steps on a helper of the judge's own, one after the other, so
// that a folder whose file server does not answer holds up a start no
// longer than the bound, and no restart and no stop. Until a step has ended and passed, the folder is
// closed on every road (http::closeUntilJudged): pages refuse their file
// work there in their own words, /file/ is 503, the later removals in it
// wait. A step still under way past the bound is said once in the log, and
// again once it has ended.
class UploadJudge {
 public:
  using Step = std::function<std::optional<std::string>()>;
  using Refused = std::function<void(const std::string&)>;

  UploadJudge(fs::path folder, sys::EventLog& log) : s_(std::make_shared<State>(std::move(folder), log)) {
    std::thread([s = s_] { s->run(); }).detach();
    std::thread([s = s_] { s->watch(); }).detach();
  }

  // Closed from now until a step passes: by its path, and where it really
  // lies once a step has read that.
  void close() {
    std::lock_guard lock(s_->m);
    for (const std::string& p : s_->paths()) http::closeUntilJudged(p);
  }
  // `step` made on the helper after those before it; one that returns a
  // line refused the folder: it stays closed, the removals that wait in it
  // are dropped, and `refused` is given the line. Returns its turn.
  std::uint64_t judge(Step step, Refused refused) { return s_->post({std::move(step), std::move(refused), true}); }
  // The same, except that a step that passes leaves the folder closed, for
  // the step that follows it.
  std::uint64_t check(Step step, Refused refused) { return s_->post({std::move(step), std::move(refused), false}); }
  // Whether the turn has ended within `bound`.
  bool ended(std::uint64_t turn, std::chrono::steady_clock::duration bound) {
    std::unique_lock lock(s_->m);
    return s_->cv.wait_for(lock, bound, [&] { return s_->done >= turn; });
  }
  // A call on the folder that judges nothing (a renewal of its record):
  // made in turn, on the helper, never waited for.
  void call(std::function<void()> fn) {
    s_->post({[fn = std::move(fn)]() -> std::optional<std::string> {
                fn();
                return std::nullopt;
              },
              {}, false});
  }
  // Where the folder really lies, as the step under way read it: closed
  // there too until the step has passed.
  void liesAt(const fs::path& real) {
    std::lock_guard lock(s_->m);
    s_->real = real.string();
    http::closeUntilJudged(s_->real);
  }
  std::optional<fs::path> liesWhere() const {
    std::lock_guard lock(s_->m);
    if (s_->real.empty()) return std::nullopt;
    return fs::path(s_->real);
  }

 private:
  struct Job {
    Step step;
    Refused refused;
    bool opens;  // the folder, once the step has passed
  };
  struct State {
    State(fs::path f, sys::EventLog& l) : folder(std::move(f)), log(l) {}
    const fs::path folder;
    sys::EventLog& log;
    std::mutex m;
    std::condition_variable cv;
    std::deque<Job> jobs;
    std::string real;
    // The job under way (0: none), the last posted and the last ended,
    // whether the one under way judges, and whether it was said past the bound.
    std::uint64_t running = 0, posted = 0, done = 0;
    bool judging = false, saidLate = false;
    // A folder once refused stays closed: no step is made there after.
    bool refused = false;

    std::vector<std::string> paths() const {
      std::vector<std::string> out{folder.string()};
      if (!real.empty() && real != folder.string()) out.push_back(real);
      return out;
    }
    std::uint64_t post(Job job) {
      std::uint64_t turn = 0;
      {
        std::lock_guard lock(m);
        jobs.push_back(std::move(job));
        turn = ++posted;
      }
      cv.notify_all();
      return turn;
    }
    void say(const std::string& line) {
      std::cerr << "lumora-server: " << line << std::endl;
      log.error(line);
    }
    void run() {
      for (;;) {
        Job job;
        bool skipped = false;
        {
          std::unique_lock lock(m);
          cv.wait(lock, [this] { return !jobs.empty(); });
          job = std::move(jobs.front());
          jobs.pop_front();
          running = done + 1;
          judging = job.opens || job.refused;
          saidLate = false;
          if (refused) {
            running = 0;
            ++done;
            skipped = true;
          }
        }
        cv.notify_all();
        if (skipped) continue;
        std::optional<std::string> refusal;
        {
          // Counted in the folder, as a place's helper is; its own calls are
          // the judgement, which the folder's being closed does not refuse.
          http::FolderCalls calls;
          calls.in(folder.string(), true);
          const http::Judging judging;
          try {
            refusal = job.step();
          } catch (const std::exception& e) {
            refusal = std::string("上传文件夹 ") + folder.string() + " 无法判断（" + e.what() + "）。";
          }
        }
        std::vector<std::string> judged;
        bool late = false;
        {
          std::lock_guard lock(m);
          late = saidLate;
          running = 0;
          judged = paths();
        }
        cv.notify_all();
        if (late)
          say("the upload folder " + folder.string() + " answers again" +
              (job.opens && !refusal ? ": it is judged and served" : ""));
        if (refusal && job.refused) {
          {
            std::lock_guard lock(m);
            refused = true;
          }
          for (const std::string& p : judged) http::refuseJudged(p);
          job.refused(*refusal);
        } else if (job.opens) {
          for (const std::string& p : judged) http::openJudged(p);
        }
        {
          std::lock_guard lock(m);
          ++done;
        }
        cv.notify_all();
      }
    }
    // Says once a step that has run past the bound.
    void watch() {
      std::unique_lock lock(m);
      for (;;) {
        cv.wait(lock, [this] { return running != 0 && !saidLate; });
        const std::uint64_t job = running;
        if (cv.wait_for(lock, http::kNotAnsweringAfter, [&] { return running != job; })) continue;
        saidLate = true;
        const bool closed = judging;
        lock.unlock();
        say("the upload folder " + folder.string() + " does not answer" +
            (closed ? ": until it does and is judged, it is closed (its pages refuse their files, /file/ answers 503)"
                    : ""));
        lock.lock();
      }
    }
  };
  std::shared_ptr<State> s_;
};

// The whole life of the server after its options are read: the start,
// then serving until a stop. A start that fails throws.
int serve(Options& o, fs::file_time_type started, SignalTaker* signals) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const int pageThreads = static_cast<int>(std::min(cores, 8u));
  // The settings first: one the server cannot take ends the start before
  // anything is made.
  runtime::Environment env;
  StartSettings set;
  try {
    set = readStartSettings(env.settings, pageThreads, signals != nullptr);
    sys::RegistryStore::rootFor(o.data);
  } catch (const sys::SettingRefused& e) {
    throw StartFailure(e.what());
  }
  // What the host serves holds none of its private places, nor lies in
  // one: judged before any of them is made.
  const auto servedFoldersOf = [&o, &set](const fs::path& data) {
    return ServedFolders{{fs::absolute(o.web).lexically_normal(), o.staticSet},
                         data,
                         sys::RegistryStore::rootFor(data),
                         set.uploads ? fs::absolute(*set.uploads).lexically_normal() : data / "file",
                         fs::path(LUMORA_SOURCE_DIR) / "web"};
  };
  sys::SyslogEventLog log("lumora");
  // A host makes no call on its upload folder but on its judge's helper: the
  // folder is closed on every road until the judge has passed it.
  std::optional<UploadJudge> judge;
  if (signals) {
    judge.emplace(servedFoldersOf(fs::absolute(o.data).lexically_normal()).uploads, log);
    judge->close();
  }
  {
    const ServedFolders asGiven = servedFoldersOf(fs::absolute(o.data).lexically_normal());
    if (const auto refusal = servedFolderRefusal(asGiven, {})) throw StartFailure(*refusal);
    if (const auto refusal = config::servedRootRefusal(asGiven)) throw StartFailure(*refusal);
  }
  o.data = usableDataFolder(o.data);
  const ServedFolders folders = servedFoldersOf(o.data);
  const fs::path registryRoot = folders.registryRoot;
  // The upload folder belongs to the data; several web hosts may share one.
  const fs::path uploadRoot = folders.uploads;
  // A place not yet recorded as judged whole is walked once in this start,
  // however often it is judged; a folder the walk cannot read is told once.
  std::optional<config::WholeTreesJudgedOnce> judgedOnce;
  judgedOnce.emplace();
  std::vector<std::string> passedOver;
  const auto tellPassedOver = [&passedOver] {
    for (const std::string& line : passedOver) std::cout << line << std::endl;
    passedOver.clear();
  };
  // The upload folder's judgement before anything is made there: the
  // setting's check (a file at its path), and nothing made in another
  // installation's folder, not even the folder itself; a twin is told apart
  // after, once the store is in place. A host makes it on its judge's
  // helper, a preparation now.
  const auto uploadsBefore = [registryRoot, uploadRoot, folders,
                              named = set.uploads.has_value()]() -> std::optional<std::string> {
    try {
      sys::folderSetting("LUMORA_UPLOAD_DIR");
    } catch (const sys::SettingRefused& e) {
      return e.what();
    }
    if (auto refusal = config::uploadFolderServedRefusal(folders)) return refusal;
    std::vector<std::string> told;
    const auto place = config::uploadFolderRefusal(registryRoot, uploadRoot, config::PlaceReader::Host, &told);
    for (const std::string& line : told) std::cout << line << std::endl;
    if (place && !place->twin) return place->line;
    if (std::error_code ec; !fs::create_directories(uploadRoot, ec) && ec)
      return "无法创建上传文件夹 " + uploadRoot.string() + "（" + ec.message() +
             (named ? "）：请用 LUMORA_UPLOAD_DIR 指定服务器可以写入的文件夹。"
                    : "）：请让运行服务器的账户可以写入数据文件夹。");
    return std::nullopt;
  };
  if (!judge)
    if (const auto refusal = uploadsBefore()) throw StartFailure(*refusal);
  const auto conflictLine = [registryRoot, uploadRoot](const sys::UploadFolderConflict& e) {
    return "注册表存储 " + registryRoot.string() + " 的Web服务器正在使用上传文件夹 " + e.served().string() +
           "，本服务器的上传文件夹却是 " + uploadRoot.string() + "：同一安装的服务器共用一个上传文件夹，请用 LUMORA_UPLOAD_DIR 指定 " +
           e.served().string() + "，或用 LUMORA_REGISTRY_ROOT 和 --data 指定本服务器自己的注册表存储和数据文件夹。";
  };
  // In the installation's hosts list, with the upload folder it serves (by
  // its path until its judgement), before it reads the connection text, so
  // a restart asked from now on reaches it; the hosts of one store serve one
  // upload folder.
  Unlisted listed;
  if (signals) {
    try {
      listed.record = std::make_shared<sys::HostRecord>(registryRoot, uploadRoot, false);
    } catch (const sys::UploadFolderConflict& e) {
      throw StartFailure(conflictLine(e));
    } catch (const std::exception& e) {
      throw StartFailure("无法写入注册表存储 " + registryRoot.string() + "（" + e.what() +
                         "）：请让运行服务器的账户可以写入它，或用 LUMORA_REGISTRY_ROOT 指定本安装的注册表存储。");
    }
    signals->whileStarting([record = listed.record] { record->remove(); });
  }
  // The balancer's secret: kept from the helper processes started below.
  ::unsetenv("LUMORA_PROXY_SECRET");
  // A preparation hashes a password or two: one helper does.
  runtime::startPasswordHashers(signals ? set.hashes : 1, log);
  // A page that waits for a hash or a mail server inside a transaction is
  // a fault of the page: served all the same, and logged once.
  db::setWaitInTransaction(db::WaitInTransaction::Reported, &log);
  // Every descriptor the system allows: each client connection takes one.
  if (rlimit files{}; ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }

  if (const auto problem = config::storeProblem(registryRoot)) throw StartFailure(config::describe(*problem));
  // A store copied or moved here serves what is here, before anything reads
  // a path it names.
  try {
    for (const std::string& line : runtime::takeStorePlace(registryRoot, config::PlaceReader::Host).lines)
      std::cout << line << std::endl;
  } catch (const std::exception& e) {
    throw StartFailure(e.what());
  }
  // A place another installation's store names is never written, wherever
  // it really lies; a twin of this installation that uses it first makes
  // this one an installation of its own.
  const auto ownIdAgainst = [registryRoot](const fs::path& twin) {
    try {
      runtime::takeOwnStoreId(registryRoot, twin, config::storeId(registryRoot));
    } catch (const std::exception& e) {
      throw StartFailure(e.what());
    }
  };
  // The rest of the upload folder's judgement before anything is written
  // there: a twin that uses it first.
  const auto uploadsAfter = [registryRoot, uploadRoot, ownIdAgainst]() -> std::optional<std::string> {
    if (const auto place = config::uploadFolderRefusal(registryRoot, uploadRoot, config::PlaceReader::Host)) {
      if (place->twin) {
        try {
          ownIdAgainst(place->owner);
        } catch (const StartFailure& e) {
          return e.what();
        }
      }
      return place->line;
    }
    return std::nullopt;
  };
  if (!judge)
    if (const auto refusal = uploadsAfter()) throw StartFailure(*refusal);
  // The data folder and the store, where the hosts write their databases
  // and the backup tool its files, are judged alike: before a first start
  // records it, the data folder is the one this host was given.
  for (const config::Place& p : config::placesOf(registryRoot, o.data)) {
    if (p.kind != config::PlaceKind::Store && p.kind != config::PlaceKind::System) continue;
    if (const auto place = config::placeRefusal(registryRoot, p, std::nullopt, config::PlaceReader::Host))
      throw StartFailure(place->line);
  }
  config::quellin component(registryRoot);
  sys::RegistryStore store(registryRoot);
  // The first start writes the connection text; after that the registry
  // (the set-up tool) decides which database is served.
  if (!store.read(std::string(config::kQuellinKey) + "ConnectString")) {
    try {
      component.writeConnectString(runtime::embeddedConnectString(
          o.data, o.sample ? std::string(runtime::kSampleDatabase) : o.database));
    } catch (const std::exception& e) {
      throw StartFailure("无法把连接字符串写入注册表存储 " + registryRoot.string() + "（" + e.what() +
                         "）：请让运行服务器的账户可以写入它。");
    }
  }

  // A database another installation serves is refused before anything of
  // this start is written; a pair already shared with another is said once.
  const std::string storeId = config::storeId(registryRoot);
  ServedText served;
  // The restart asked before this start read the text is answered by it.
  const std::string askedAtStart = signals ? sys::RestartRecords(registryRoot).asked() : "";
  {
    std::string text;
    try {
      text = component.ConnectString();
    } catch (const std::exception&) {
      // an unreadable text fails the preparation below with its reason
    }
    const auto verdict = text.empty() ? std::nullopt : judgeDatabase(text, storeId, registryRoot);
    const auto refusal = text.empty() ? std::nullopt : refusalOf(text, verdict, registryRoot, config::MarkReader::Host);
    if (refusal) {
      if (verdict && verdict->kind == config::MarkVerdict::Kind::Twin) ownIdAgainst(verdict->others.front().place);
      throw StartFailure(*refusal);
    }
    if (const auto inServed = servedFolderRefusal(folders, text)) throw StartFailure(*inServed);
    if (const auto claimed = claimOutsideFolder(registryRoot, o.data, text, &passedOver)) throw StartFailure(*claimed);
    tellPassedOver();
    if (verdict && verdict->kind == config::MarkVerdict::Kind::Shared) {
      const std::string line = config::sharedPairText(*verdict);
      std::cerr << "lumora-server: " << line << std::endl;
      log.error(line);
    }
    served.set(text);
  }

  // The upload folder's judgement: what it refuses before anything is
  // made of this start, then, once the database is prepared, the folder's
  // records and sweep. The start waits for each as for the places, until the
  // bound at most, and not at all for the second once the first has not
  // answered: past it, the host serves with the folder closed, and a
  // refusal then ends it with a failed start's status.
  bool uploadsAnswer = true;
  struct UploadRefusal {
    std::mutex m;
    std::optional<std::string> line;         // said before the host served
    std::function<void(const std::string&)> end;  // once it serves
  };
  const auto uploadRefusal = std::make_shared<UploadRefusal>();
  const auto uploadsRefused = [uploadRefusal](const std::string& line) {
    std::unique_lock lock(uploadRefusal->m);
    if (!uploadRefusal->end) {
      uploadRefusal->line = line;
      return;
    }
    const auto end = uploadRefusal->end;
    lock.unlock();
    end(line);
  };
  const auto refusedBy = [&judge, uploadRefusal, &uploadsAnswer](std::uint64_t turn) -> std::optional<std::string> {
    if (!uploadsAnswer || !judge->ended(turn, http::kNotAnsweringAfter)) {
      uploadsAnswer = false;
      return std::nullopt;
    }
    std::lock_guard lock(uploadRefusal->m);
    return uploadRefusal->line;
  };
  if (judge) {
    // The hosts of one store serve one upload folder: this one's, by what it
    // is, before the store records it as the one served.
    const std::uint64_t checked = judge->check(
        [uploadsBefore, uploadsAfter, record = listed.record, conflictLine, &log]() -> std::optional<std::string> {
          const config::WholeTreesJudgedOnce once;
          if (auto refusal = uploadsBefore()) return refusal;
          if (auto refusal = uploadsAfter()) return refusal;
          try {
            record->refresh();
          } catch (const sys::UploadFolderConflict& e) {
            return conflictLine(e);
          } catch (const std::exception& e) {
            log.error(std::string("the hosts list could not be written: ") + e.what());
          }
          return std::nullopt;
        },
        uploadsRefused);
    if (const auto refusal = refusedBy(checked)) throw StartFailure(*refusal);
    // Not judged within the bound: by its path alone, as another host sees it.
    if (!uploadsAnswer) {
      try {
        listed.record->confirmByPath();
      } catch (const sys::UploadFolderConflict& e) {
        throw StartFailure(conflictLine(e));
      } catch (const std::exception& e) {
        log.error(std::string("the hosts list could not be written: ") + e.what());
      }
    }
  }

  // The backup tool saves exactly the folders the hosts serve; recorded at
  // every start and restart, so a stray server's record does not stay.
  const fs::path webRoot = fs::absolute(o.web).lexically_normal();
  auto recordFolders = [registryRoot, data = o.data, uploadRoot, webRoot] {
    try {
      runtime::recordServerFolders(registryRoot, data, uploadRoot, webRoot);
    } catch (const std::exception& e) {
      std::cerr << "The folders could not be recorded for the backup tool: " << e.what() << "\n";
    }
  };
  recordFolders();

  // Before the database is prepared: an upgrade judges stored bodies by
  // the pages' rules of who reads their records.
  runtime::PageRegistry pages;
  libs::registerAllPages(pages);

  auto factory = db::defaultFactory();
  const MarkStore mark = signals ? MarkStore::Yes : MarkStore::No;
  std::string identity;
  try {
    if (!prepareDatabaseOf(component, component.ConnectString(), *factory, mark, uploadRoot, pages, nullptr,
                           &identity))
      return 1;
  } catch (const ForeignMark& e) {
    throw StartFailure(e.what());
  } catch (const runtime::UploadFolderAbsent& e) {
    throw StartFailure(e.what());
  } catch (const std::exception& e) {
    throw StartFailure(std::string("无法准备连接字符串指定的数据库（") + e.what() +
                       "）：请确认数据库可以连接，或用 DbLinkSetup 重新设置连接。");
  }
  // The upload folder's record of its owner, for a copy or a twin that
  // would serve it too.
  const auto recordUploads = [registryRoot, uploadRoot, &log] {
    try {
      std::vector<std::string> told;
      config::recordUploadFolder(registryRoot, uploadRoot, &told);
      for (const std::string& line : told) std::cout << line << std::endl;
    } catch (const std::exception& e) {
      log.error(std::string("the upload folder's owner could not be recorded: ") + e.what());
    }
    // What its walk passed over, where the backup's tellers read it.
    try {
      config::recordUnreadUploads(registryRoot, uploadRoot);
    } catch (const std::exception& e) {
      log.error(std::string("the folders the start could not read could not be recorded: ") + e.what());
    }
  };
  if (o.prepareOnly) return 0;
  judgedOnce.reset();
  served.set(component.ConnectString());

  sys::SystemClock systemClock;
  std::optional<ShiftedClock> shiftedClock;
  if (http::detail::ShiftFile::process()) shiftedClock.emplace();
  sys::Clock& clock = shiftedClock ? static_cast<sys::Clock&>(*shiftedClock) : systemClock;
  runtime::setPasswordCheckBytes(
      std::max(set.checkBytes, 4 * static_cast<std::size_t>(std::max(env.settings.passwordMaxLength, 0))));
  const bool siteNamed = set.siteNamed;
  if (!siteNamed && o.port != 0) env.settings.siteURL = ownSiteURL(o.address, o.port);
  env.settings.webRoot = o.web;
  // The upload folder belongs to the data; several web hosts may share one.
  env.settings.uploadRoot = uploadRoot;
  // A folder of an older version is brought to the same modes (the upload
  // folder by its judgement).
  runtime::makePrivate(o.data, uploadRoot);
  // What a stop left of the removals handed on is handed on again; those in
  // the upload folder wait until it is judged.
  http::keepLaterRemovals(registryRoot / http::kLaterRemovalsFile, env.settings.uploadRoot);
  env.settings.registryRoot = registryRoot;

  env.log = &log;
  env.clock = &clock;
  env.dbFactory = factory;
  env.pages = &pages;
  env.createQuellin = [registryRoot] { return std::make_unique<config::quellin>(registryRoot); };
  // The pages open the database judged and prepared above, whatever the
  // store says until the next restart.
  env.application.set(runtime::kServedDatabaseKey, identity);
  env.application.set(runtime::kConnectStringKey, served.get());

  runtime::Dispatcher dispatcher(env, pages);
  http::SessionStore sessions(set.visitorSessions);
  // A session is of the database it signed in on.
  sessions.serveDatabase(identity);
  runtime::setPasswordHashesWaiting(set.hashesWaiting);
  // A hash waits for its turn no longer than a sign-in waits for others'
  // tries: one not run by then is a sign-in told to wait, or a password
  // set that reports its failure.
  runtime::setPasswordHashWait(std::chrono::seconds(std::max(1, env.settings.loginWaitSeconds)));
  // Database connections: no more than the threads that run pages (on the
  // embedded database the socket threads run them too), so that a page
  // waits only for a running page; a sign-in gives its connection back
  // while its hash waits.
  const std::size_t connectionsSet = set.connections;
  const auto boundConnections = [connectionsSet, pageThreads, cores](const std::string& text) {
    std::size_t bound = connectionsSet;
    if (bound == 0) {
      bool embedded = true;
      try {
        embedded = db::ConnectionText::parse(text).driver == "sqlite";
      } catch (const std::exception&) {
        // An unreadable text opens nothing: the bound does not matter.
      }
      bound = static_cast<std::size_t>(pageThreads) + (embedded ? cores : 0);
    }
    db::setConnectionBound(bound);
  };
  boundConnections(served.get());
  http::HostOptions hostOptions = set.host;
  hostOptions.address = o.address;
  hostOptions.port = o.port;
  hostOptions.workerThreads = pageThreads;
  hostOptions.webRoot = o.web;
  hostOptions.staticRoots = {o.staticSet};
  hostOptions.uploadRoot = env.settings.uploadRoot;
  hostOptions.uploadRootJudgedLater = judge.has_value();
  // Read again whenever the store's records are replaced: an archive the
  // backup tool records is answered to no one from then on.
  hostOptions.privatePlaces = [&folders, &served] {
    return http::PrivatePlaces{privateFoldersOf(folders, served.get()), config::privateFilesOf(folders)};
  };
  hostOptions.placesFolder = registryRoot;
  // Requests whose Origin is the site's address are its own; on a free port
  // the default address is known only once the host runs, and it is the
  // one the requests' Host names anyway.
  if (siteNamed || o.port != 0) hostOptions.siteURL = env.settings.siteURL;
  if (env.settings.sitePrefix != "/") hostOptions.sitePrefix = env.settings.sitePrefix;
  hostOptions.proxySecret = set.proxySecret;
  // The records that list a stored file decide who fetches it.
  hostOptions.mayFetchUpload = [&env](const Session* s, std::string_view storedName) {
    return runtime::mayFetchUpload(env, s, storedName);
  };
  hostOptions.uploadGuardIsQuick = [&env] { return runtime::uploadGuardIsQuick(env); };
  // Pages run on the socket threads while the embedded database serves
  // them: known once the first page has cached the connection text, and
  // asked again after a restart.
  std::atomic<int> embedded{-1};
  hostOptions.pagesAreQuick = [&env, &embedded] {
    if (const int known = embedded.load(std::memory_order_relaxed); known >= 0) return known == 1;
    if (env.application.get(runtime::kConnectStringKey).isBlank()) return false;
    const bool quick = runtime::uploadGuardIsQuick(env);
    embedded.store(quick ? 1 : 0, std::memory_order_relaxed);
    return quick;
  };
  // The storm's database handles go with its threads.
  hostOptions.afterStorm = [] { db::releaseIdleHandles(); };
  // A socket thread per core: quick pages run on them, each page to its end.
  hostOptions.ioThreads = static_cast<int>(cores);
  http::HttpHost host(hostOptions, dispatcher, sessions);
  try {
    host.listen();
  } catch (const std::exception& e) {
    throw StartFailure("无法在 " + o.address + " 的端口 " + std::to_string(o.port) + " 上监听（" + e.what() +
                       "）：请停止占用这个端口的程序，或用 --port N 指定另一个端口。");
  }
  // Every program of the installation knows what this host serves before it
  // answers anyone, and only once it can: its line of the store's list.
  const fs::path servedData = config::realPlace(o.data);
  if (signals) {
    try {
      for (const sys::ServedEntry& e :
           sys::ServedList(registryRoot)
               .record(servedData, {config::realPlace(webRoot), config::realPlace(o.staticSet)})) {
        std::string named;
        for (const fs::path& f : e.folders) named += (named.empty() ? "" : "、") + f.string();
        const std::string line = "注册表存储中Web服务器提供的文件夹的记录 " +
                                 sys::ServedList(registryRoot).file().string() + " 已到上限，去掉了最早记下的一行：" +
                                 e.said() + "提供的 " + named;
        std::cerr << "lumora-server: " << line << std::endl;
        log.error(line);
      }
    } catch (const std::exception& e) {
      throw StartFailure("无法把本服务器提供的文件夹记入注册表存储 " + registryRoot.string() + "（" + e.what() +
                         "）：请让运行服务器的账户可以写入它。");
    }
  }
  // Where the upload folder really lies, its records and its sweep, before
  // the host answers unless the folder has not answered within the bound.
  if (judge) {
    const int longestSave = std::max(env.settings.longestSaveSeconds, 0);
    const std::uint64_t judged = judge->judge(
        [&, longestSave]() -> std::optional<std::string> {
          const config::WholeTreesJudgedOnce once;
          const fs::path real = sys::realPath(uploadRoot);
          judge->liesAt(real);
          host.uploadFolderJudged(real);
          // A folder of an older version is brought to the same modes.
          runtime::makePrivate(uploadRoot);
          recordUploads();
          // Files of saves that committed just before the last stop may
          // still wait under their temporary names; those of saves it cut
          // short go, unless young enough to be another host's save under way.
          try {
            runtime::sweepUploadFolder(*factory->open(served.get()), uploadRoot,
                                       started - std::chrono::seconds(longestSave));
          } catch (const std::exception& e) {
            std::cerr << "The waiting upload files could not be put in place: " << e.what() << "\n";
          }
          return std::nullopt;
        },
        uploadsRefused);
    if (const auto refusal = refusedBy(judged)) throw StartFailure(*refusal);
  }
  try {
    host.start();
  } catch (const std::exception& e) {
    if (signals) {
      try {
        sys::ServedList(registryRoot).withdraw(servedData);
      } catch (const std::exception&) {
        // the line names this process, which the next start finds ended
      }
    }
    throw StartFailure(std::string("无法启动Web服务器（") + e.what() + "）。");
  }
  // A stop asked before the host takes stops itself closes its sockets first.
  if (signals)
    signals->whileStarting([&host, record = listed.record] {
      host.close(std::chrono::duration_cast<std::chrono::milliseconds>(http::kNotAnsweringAfter));
      record->remove();
    });
  // A free port is known only now; no client knows it before the line below.
  if (!siteNamed && o.port == 0) env.settings.siteURL = ownSiteURL(o.address, host.port());
  // A stop ends the process once the answers under way have had the bound:
  // it waits for no thread that still waits in a file call. Its records go
  // first, its last line after; a start whose upload folder was refused ends
  // so too, with a failed start's status.
  std::atomic<bool> hostEnding{false};
  const auto endHost = [&host, &listed, &log, &hostEnding](int status) {
    static std::mutex once;
    once.lock();  // never given back: the process ends
    hostEnding = true;
    host.close(std::chrono::duration_cast<std::chrono::milliseconds>(http::kNotAnsweringAfter));
    if (listed.record) listed.record->remove();
    log.info(status == 0 ? "stopped" : "stopped: its start failed");
    std::cout << (status == 0 ? "Lumora stopped" : "Lumora stopped: its start failed") << std::endl;
    std::cerr.flush();
    std::_Exit(status);
  };
  // A refusal of the upload folder from now on ends the host; one said
  // while it was being started, at once.
  if (judge) {
    std::optional<std::string> said;
    {
      std::lock_guard lock(uploadRefusal->m);
      said = uploadRefusal->line;
      uploadRefusal->end = [&log, endHost](const std::string& line) {
        std::cerr << "lumora-server: " << line << std::endl;
        log.error(line);
        endHost(1);
      };
    }
    if (said) uploadRefusal->end(*said);
  }
  // What the start has to say about its folders comes before the line that
  // tells it answers: a reader of that line has read them too.
  if (const auto stray = strayFileFolderNotice(folders, judge->liesWhere())) {
    std::cerr << "lumora-server: " << *stray << std::endl;
    log.info(*stray);
  }
  if (const auto saved = config::savedArchiveNotice(folders)) {
    std::cerr << "lumora-server: " << *saved << std::endl;
    log.error(*saved);
  }
  std::cout << "Lumora serving http://" << o.address << ":" << host.port() << "/" << std::endl;
  // What the host serves, for a tool that asked for a restart meanwhile.
  const std::string siteServed = "http://" + o.address + ":" + std::to_string(host.port()) + "/";
  const auto recordRestart = [registryRoot, siteServed, &log](const std::string& asked, bool took,
                                                              const std::string& text, const std::string& reason) {
    try {
      sys::RestartRecords(registryRoot)
          .record({sys::thisProcess(), "", asked, took, siteServed, sys::recordedDatabase(text), reason});
    } catch (const std::exception& e) {
      log.error(std::string("restart: what it did could not be recorded: ") + e.what());
    }
  };
  if (signals) recordRestart(askedAtStart, true, served.get(), "");
  // Editor pictures no record lists go once their time is up; every host of
  // an installation sweeps, each name held as a delete holds it.
  std::jthread pictureSweep([&env](std::stop_token stop) {
    std::mutex m;
    std::condition_variable_any wake;
    while (!stop.stop_requested()) {
      try {
        runtime::sweepUnlistedPictures(env, env.clock->universalNow());
      } catch (const std::exception& e) {
        env.log->error(std::string("unlisted pictures: ") + e.what());
      }
      std::unique_lock lock(m);
      wake.wait_for(lock, stop, std::chrono::minutes(10), [] { return false; });
    }
  });
  // The mark of the database served, refreshed while the host runs, so
  // that hosts and tools elsewhere know it is served; one connection of the
  // host's pool for a moment each time.
  const config::PlaceOwner owner{storeId, runtime::storePath(registryRoot)};
  // The records of the folders it serves are renewed with it: a take-over
  // of one found on the way is said once, and the record no longer
  // renewed. The upload folder's by its judge, in turn with its judgement
  // and never waited for, once it is judged.
  const auto renewRecord = [&env, registryRoot](const fs::path& folder) {
    try {
      if (config::renewPlaceRecord(registryRoot, folder) == config::PlaceRenewal::Another) {
        const std::string line = "文件夹 " + folder.string() +
                                 " 已被另一个安装记为它的（接管）：本服务器不再更新那里的记录，请停止本服务器，"
                                 "为本安装另指定自己的文件夹。";
        std::cerr << "lumora-server: " << line << std::endl;
        env.log->error(line);
        return false;
      }
    } catch (const std::exception& e) {
      env.log->error(std::string("place record: ") + e.what());
    }
    return true;
  };
  const auto uploadsRenewed = std::make_shared<std::atomic<int>>(1);  // 0: taken over, 2: a renewal waits
  const auto renewUploads = [&judge, renewRecord, uploadRoot, uploadsRenewed] {
    int was = 1;
    if (http::closedUntilJudged(uploadRoot.string()) || !uploadsRenewed->compare_exchange_strong(was, 2)) return;
    judge->call([renewRecord, uploadRoot, uploadsRenewed] { uploadsRenewed->store(renewRecord(uploadRoot) ? 1 : 0); });
  };
  std::vector<fs::path> recordedFolders;
  if (const fs::path folder = config::embeddedFolderOf(served.get(), std::nullopt);
      !folder.empty() && !config::isInside(config::realPlace(folder), config::realPlace(o.data)))
    recordedFolders.push_back(folder);
  std::jthread markRefresh([&env, factory, &served, owner, registryRoot, recordedFolders, renewRecord,
                            renewUploads](std::stop_token stop) {
    std::mutex m;
    std::condition_variable_any wake;
    config::MarkRefresh last = config::MarkRefresh::Refreshed;
    bool linkedSaid = false;
    std::vector<fs::path> renewed = recordedFolders;
    for (;;) {
      {
        std::unique_lock lock(m);
        wake.wait_for(lock, stop, std::chrono::seconds(config::kMarkRefreshSeconds), [] { return false; });
      }
      if (stop.stop_requested()) return;
      // A hard-linked copy made while the host runs shares its database.
      const auto linked = config::linkedFilesRefusal(registryRoot);
      if (linked && !linkedSaid) {
        std::cerr << "lumora-server: " << *linked << std::endl;
        env.log->error(*linked);
      }
      linkedSaid = linked.has_value();
      for (const std::string& line : config::sharedFilesNotice(registryRoot)) {
        std::cerr << "lumora-server: " << line << std::endl;
        env.log->info(line);
      }
      renewUploads();
      std::erase_if(renewed, [&](const fs::path& folder) { return !renewRecord(folder); });
      const std::string text = served.get();
      try {
        auto conn = factory->open(text);
        const config::MarkRefresh now =
            config::refreshMark(*conn, owner, db::ConnectionText::parse(text).database);
        if (now == config::MarkRefresh::Rewritten)
          env.log->info("the database's store mark was gone and is written again");
        if (now == config::MarkRefresh::Another && last != now)
          env.log->error("数据库 " + db::ConnectionText::parse(text).database +
                         " 已被另一个安装标记（接管）：本服务器不再刷新它的标记，请停止本服务器并用 DbLinkSetup "
                         "为本安装指定自己的数据库。");
        last = now;
      } catch (const std::exception& e) {
        env.log->error(std::string("store mark: ") + e.what());
      }
    }
  });
  // Restarts and stops are taken from now on; one asked during the start is
  // made now.
  signals->serving(
      [&env, &component, &embedded, factory, &boundConnections, recordFolders, recordUploads, uploadRoot, &served,
       storeId, registryRoot, &listed, &pages, &folders, data = o.data, recordRestart, &sessions, &judge] {
        // The preparing turns end within the tool's wait, which began as it
        // signalled this host.
        const auto lastTurn = std::chrono::steady_clock::now() + kPreparingTurns;
        // A restore, which asks for the restart, may have changed the
        // generations behind this host.
        env.recentSignIns.forget();
        // The upload folder as it is now, replaced since the start or not,
        // judged again as at the start: closed until its step has passed,
        // which the restart does not wait for.
        judge->close();
        judge->judge(
            [&env, &listed, recordUploads]() -> std::optional<std::string> {
              const config::WholeTreesJudgedOnce once;
              try {
                listed.record->refresh();
              } catch (const std::exception& e) {
                env.log->error(std::string("restart: the hosts list could not be written: ") + e.what());
              }
              recordUploads();
              return std::nullopt;
            },
            {});
        // The request read before the text: a tool that wrote the text
        // before its request learns that this restart read it.
        const std::string asked = sys::RestartRecords(registryRoot).asked();
        std::string text;
        std::string unread;
        try {
          text = component.ConnectString();
        } catch (const std::exception& e) {
          unread = e.what();
        }
        // The database it served stays whenever the stored one cannot be
        // served: another installation's, or one it cannot open or
        // prepare; so do the folders recorded with it and its bound.
        const auto keepServing = [&env, &served, &boundConnections, &recordRestart, &asked](const std::string& why) {
          const std::string line = "restart: " + why + " 服务器继续使用原来的数据库。";
          env.log->error(line);
          std::cerr << "lumora-server: " << line << std::endl;
          {
            auto lock = env.application.lock();
            env.application.set(runtime::kConnectStringKey, served.get());
          }
          boundConnections(served.get());
          recordRestart(asked, false, served.get(), why);
        };
        const auto cannotServe = [&text](const std::string& reason) {
          return "无法使用注册表存储中连接字符串指定的数据库 " + sys::recordedDatabase(text) + "：" + sys::oneLine(reason) + "。";
        };
        if (text.empty())
          return keepServing("无法读取注册表存储中的连接字符串（" + sys::oneLine(unread.empty() ? "它是空的" : unread) + "）。");
        const auto verdict = judgeDatabase(text, storeId, registryRoot);
        if (const auto refusal = refusalOf(text, verdict, registryRoot, config::MarkReader::CommandLine))
          return keepServing(*refusal);
        if (const auto inServed = servedFolderRefusal(folders, text)) return keepServing(*inServed);
        if (const auto claimed = claimOutsideFolder(registryRoot, data, text, nullptr)) return keepServing(*claimed);
        recordFolders();
        // Another host of the store preparing the same new database holds
        // its lock for as long as the preparation takes, and a lock met
        // while the file changes its form is refused without a wait: it is
        // tried again, after a pause, until the bound, before this host
        // keeps the one it served, so that the hosts of one store do not part.
        // A turn waits on the lock itself (the engine's busy wait): none is
        // begun that would end past the bound, judged by the last one's length.
        std::string identity;
        for (;;) {
          const auto turnBegan = std::chrono::steady_clock::now();
          try {
            std::string refusedWhy;
            if (!prepareDatabaseOf(component, text, *factory, MarkStore::Yes, uploadRoot, pages, &refusedWhy,
                                   &identity))
              return keepServing(cannotServe(refusedWhy));
            break;
          } catch (const ForeignMark& e) {
            return keepServing(e.what());
          } catch (const runtime::UploadFolderAbsent& e) {
            return keepServing(e.what());
          } catch (const std::exception& e) {
            const auto now = std::chrono::steady_clock::now();
            if (std::string_view(e.what()).find("database is locked") != std::string_view::npos &&
                now + (now - turnBegan) + std::chrono::milliseconds(200) < lastTurn) {
              std::this_thread::sleep_for(std::chrono::milliseconds(200));
              continue;
            }
            return keepServing(cannotServe(e.what()));
          }
        }
        served.set(text);
        boundConnections(text);
        // The sessions of a database left end before any page opens the
        // new one; the same database again keeps its identity, and them.
        sessions.serveDatabase(identity);
        {
          auto lock = env.application.lock();
          env.application.set(runtime::kServedDatabaseKey, identity);
          env.application.set(runtime::kConnectStringKey, text);
          embedded.store(-1, std::memory_order_relaxed);
        }
        recordRestart(asked, true, text, "");
        env.log->info("web application restarted: the connection text is read again");
        std::cout << "Lumora restarted: the connection text is read again" << std::endl;
      },
      [endHost] { endHost(0); });
  // A burst's idle database handles close even when no page follows it.
  std::jthread idleCloser([](std::stop_token stop) {
    std::mutex m;
    std::condition_variable_any tick;
    std::unique_lock lock(m);
    while (!stop.stop_requested()) {
      tick.wait_for(lock, stop, std::chrono::seconds(5), [] { return false; });
      if (!stop.stop_requested()) db::closeLingeringHandles();
    }
  });
  host.wait();
  // The host was closed by its end, which ends the process with its own
  // status: returning here would say 0 for a refused start.
  if (hostEnding) for (;;) ::pause();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The signals the server waits for are blocked before anything else, so
  // that none ends it while it starts; one thread takes them from here on,
  // and each helper process sets its own mask.
  const sigset_t signals = waitedSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // A password hash helper is this file started again: it serves hashes
  // and never comes back.
  runtime::servePasswordHashesWhenAsked(argc, argv);
  const auto started = fs::file_time_type::clock::now();
  // The data folder is the server's alone: every file it makes is 0600.
  runtime::keepNewFilesPrivate();
  Options o;
  if (!parse(argc, argv, o)) return usage();
  // A test setting left in a deployed host's environment is named before
  // anything may wait on it (beside what the start says, not among its refusals).
  for (const std::string& line : http::detail::testSettingsSet()) std::cout << line << std::endl;
  // A preparation is no host: it waits for no signal and is listed nowhere.
  SignalTaker* taker = nullptr;
  if (o.prepareOnly)
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  else
    taker = new SignalTaker(signals);  // lives as long as the process
  try {
    return serve(o, started, taker);
  } catch (const StartFailure& e) {
    std::cerr << "lumora-server: " << e.what() << std::endl;
  } catch (const sys::SettingRefused& e) {
    std::cerr << "lumora-server: " << e.what() << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "lumora-server: 服务器无法启动：" << e.what() << std::endl;
  }
  return 1;
}
