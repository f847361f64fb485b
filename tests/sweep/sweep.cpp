// The page sweep's engine.
#include "tests/sweep/sweep.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/db/db.h"
#include "platform/db/statement_count.h"
#include "platform/http/folder_calls.h"
#include "platform/http/server_objects.h"
#include "runtime/frame/startup.h"
#include "runtime/messages/mail_store.h"
#include "lumora/source_dir.h"

namespace lumora::sweep {
namespace fs = std::filesystem;
namespace {

// Work per page is bounded: a page that reads more keys has the rest tried
// together with the others, but not one by one.
constexpr std::size_t kMaxKeysAlone = 32;
// Keys found by answering with more keys: a few rounds reach the branches
// that a first key opens.
constexpr int kLearnRounds = 3;

constexpr const char* kCanaryName = "lmx-canary.htm";
// The portal customer the sweep signs in as.
constexpr std::string_view kSweepCustomer = "sweepkehu";
// A 1x1 GIF, which every picture receiver takes.
const std::string kOnePixelGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00"
                               "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;",
                               43);

std::string escapeName() { return "lmx-escape-" + std::to_string(::getpid()) + ".txt"; }

// A hostile value and the text whose appearance in an answer shows that it
// was written back unencoded (empty when no text can show it).
struct Hostile {
  std::string label, value, marker;
  bool alone = false;  // also tried in each key by itself
};

const std::vector<Hostile>& hostileValues() {
  static const std::vector<Hostile> values = [] {
    const std::string escape = escapeName();
    return std::vector<Hostile>{
        {"script", "<script>lmx1()</script>", "<script>lmx1()", true},
        {"attribute", "\"><img src=x onerror=lmx2()>", "<img src=x onerror=lmx2()", true},
        {"single quote", "'><svg onload=lmx3()>", "<svg onload=lmx3()", false},
        {"sql", "1' OR '1'='1'; DROP TABLE ZQ_UserInfor; --", "", true},
        {"sql metacharacters", "%_[]\"\\;/*", "", false},
        {"empty", "", "", false},
        {"zero", "0", "", false},
        {"minus one", "-1", "", false},
        {"25 digits", "1234567890123456789012345", "", false},
        {"past 32 bits", "2147483648", "", false},
        {"text for a number", "abc", "", true},
        {"100 KB", std::string(100 * 1024, 'A'), "", false},
        {"invalid UTF-8", "\xff\xfe\xc0\xaf\xed\xa0\x80", "", false},
        {"path", "../../" + escape, "", true},
        {"deep path", "../../../../../../../../../../tmp/" + escape, "", false},
        {"backslash path", "..\\..\\" + escape, "", false},
        {"CR/LF", "a\r\nSet-Cookie: lmx=1\r\n\r\n<lmx5>", "<lmx5>", false},
        {"script address", "javascript:lmx6()", "", false},
    };
  }();
  return values;
}

bool has(unsigned sources, KeySource s) { return (sources & (1u << static_cast<unsigned>(s))) != 0; }

// A key read only from the query string stays there in a post.
bool queryOnly(unsigned sources) {
  return has(sources, KeySource::Query) && !has(sources, KeySource::Any) &&
         !has(sources, KeySource::Form) && !has(sources, KeySource::Multipart) &&
         !has(sources, KeySource::UploadFile);
}

const char* nameOf(Identity who) {
  switch (who) {
    case Identity::None: return "without a session";
    case Identity::Customer: return "as a portal customer";
    case Identity::Staff: return "as staff without rights";
    case Identity::Sa: return "as sa";
  }
  return "";
}

const char* nameOf(Method m) {
  switch (m) {
    case Method::Get: return "GET";
    case Method::Form: return "form POST";
    case Method::Multipart: return "multipart POST";
  }
  return "";
}

// A value as it can be read in a test log: bytes that are not printable
// as \xNN, long values cut.
std::string shown(const std::string& v) {
  std::string out;
  for (const char ch : v.substr(0, 60)) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else out += ch;
  }
  if (v.size() > 60) out += "... (" + std::to_string(v.size()) + " bytes)";
  return out;
}

// The answer around a place in it, for the finding.
std::string around(const std::string& body, std::size_t at) {
  const std::size_t from = at > 60 ? at - 60 : 0;
  return shown(body.substr(from, 160));
}

bool isMarkup(const testkit::Reply& r) {
  if (iequals(r.header("Content-Disposition").substr(0, 10), "attachment")) return false;
  const std::string type = toLowerAscii(r.contentType);
  return type.empty() || type.rfind("text/html", 0) == 0 || type.find("javascript") != std::string::npos ||
         type.rfind("text/xml", 0) == 0;
}

// Where "javascript:" from the request ends up as an address the browser
// follows: after href=, src=, action=, location= or window.open(.
std::optional<std::size_t> scriptAddress(const std::string& body) {
  static const std::string kNeedle = "javascript:lmx6()";
  static const std::vector<std::string> kBefore = {"href=", "src=", "action=", "location=", "open("};
  for (std::size_t at = body.find(kNeedle); at != std::string::npos; at = body.find(kNeedle, at + 1)) {
    std::string before;
    for (std::size_t i = at; i > 0 && at - i < 40; --i) {
      const char c = body[i - 1];
      if (c == ' ' || c == '"' || c == '\'' || c == '\t') continue;
      before.insert(before.begin(), static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
      if (before.size() >= 9) break;
    }
    for (const auto& b : kBefore)
      if (before.size() >= b.size() && before.compare(before.size() - b.size(), b.size(), b) == 0) return at;
  }
  return std::nullopt;
}

}  // namespace

std::string describe(const Finding& f) {
  std::string key = f.key == "*" ? "every key" : "key \"" + f.key + "\"";
  return f.progId + " (" + f.address + ") " + nameOf(f.who) + ", " + nameOf(f.method) + ", " +
         key + " = \"" + shown(f.value) + "\": " + f.what;
}

// What the probes saw during one request.
class PageSweep::Probe final : public RequestProbe, public runtime::StartupProbe {
 public:
  struct Check {
    std::string startup, entryScript;
    bool signedIn;
  };
  Probe() : beforeRequest_(setRequestProbe(this)), beforeStartup_(runtime::setStartupProbe(this)) {}
  ~Probe() override {
    setRequestProbe(beforeRequest_);
    runtime::setStartupProbe(beforeStartup_);
  }
  void keyRead(KeySource source, std::string_view name) override {
    if (source == KeySource::Cookie || name.empty()) return;
    KeyUse& k = keys[toLowerAscii(name)];
    if (k.name.empty()) k.name = std::string(name);
    k.sources |= 1u << static_cast<unsigned>(source);
  }
  void sessionChecked(std::string_view startup, bool signedIn, std::string_view script) override {
    checks.push_back({std::string(startup), std::string(script), signedIn});
  }
  Keys keys;
  std::vector<Check> checks;

 private:
  RequestProbe* beforeRequest_;
  runtime::StartupProbe* beforeStartup_;
};

struct PageSweep::Run {
  bool skipped = false;  // the time was up: not run, nothing to check
  bool held = false;     // the upload folder held, the page sent aside
  testkit::Reply reply;
  std::optional<std::string> escaped;  // an exception that left the runner
  std::vector<Probe::Check> checks;
  Keys keys;
  long long writes = 0;  // statements that may have changed data
  long long kept = 0;    // of those, the ones a commit kept
};

void PageSweep::SetUp() {
  PageTest::SetUp();
  // The upload folder as a file server's: the pages' file work there is
  // made aside, as on a share several hosts write.
  uploadsOnAFileServer();
  // Mail a page sends is refused at once instead of waiting for a server.
  env_.settings.smtpPort = 1;
  baseline_ = filesOutsideUploads();
}

void PageSweep::enterAs(Identity who) {
  newSession();
  if (who == Identity::None) return;
  if (who == Identity::Customer) {
    session().set("CurrentCustomer", std::string(kSweepCustomer));
    return;
  }
  const std::string user = who == Identity::Sa ? "sa" : "sweepstaff";
  session().set("UserName", user);
  session().set("DepartMentID", 1);
  session().set("TureName", user);
  session().set("OADuty", "");
  session().set("islongin", "true");
}

std::map<std::string, std::pair<std::uintmax_t, long long>> PageSweep::filesOutsideUploads() const {
  std::map<std::string, std::pair<std::uintmax_t, long long>> out;
  std::error_code ec;
  const fs::path registry = env_.settings.registryRoot;
  for (auto it = fs::recursive_directory_iterator(dir_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& p = it->path();
    if (p == uploadDir_ || p == registry) {
      it.disable_recursion_pending();
      continue;
    }
    if (p.parent_path() == dir_ && p.filename().string().rfind("LumoraOA.db", 0) == 0) continue;
    std::error_code e2;
    const auto size = it->is_regular_file(e2) ? it->file_size(e2) : 0;
    const auto time = fs::last_write_time(p, e2).time_since_epoch().count();
    out[p.lexically_relative(dir_).string()] = {size, static_cast<long long>(time)};
  }
  return out;
}

std::vector<std::string> PageSweep::escapedFiles() {
  std::vector<std::string> found;
  std::vector<fs::path> places = {fs::temp_directory_path()};
  for (fs::path p = uploadDir_; !p.empty() && p != p.root_path(); p = p.parent_path()) places.push_back(p);
  for (const auto& place : places) {
    const fs::path f = place / escapeName();
    std::error_code ec;
    if (place != uploadDir_ && fs::exists(f, ec)) {
      found.push_back(f.string());
      fs::remove(f, ec);
    }
  }
  return found;
}

namespace {

// What one run sends: the keys' values in the query, the form or file parts.
struct Asked {
  testkit::Fields query, form;
  std::vector<testkit::FilePart> files;
};

}  // namespace

template <class Keys>
static Asked askedOf(Method method, const Keys& keys, const std::map<std::string, std::string>& values) {
  Asked a;
  for (const auto& [lower, use] : keys) {
    const auto v = values.find(lower);
    const std::string& value = v == values.end() ? values.at("") : v->second;
    if (method == Method::Get || queryOnly(use.sources)) {
      a.query.emplace_back(use.name, value);
    } else if (method == Method::Multipart && has(use.sources, KeySource::UploadFile)) {
      a.files.push_back({use.name, value, "text/plain", "sweep " + value.substr(0, 64)});
    } else {
      a.form.emplace_back(use.name, value);
    }
  }
  // One picture part besides, so that a picture receiver stores it.
  if (method == Method::Multipart &&
      std::none_of(a.files.begin(), a.files.end(), [](const testkit::FilePart& f) { return iequals(f.field, "file1"); }))
    a.files.push_back({"file1", "sweep.gif", "image/gif", kOnePixelGif});
  return a;
}

PageSweep::Run PageSweep::runOnce(const runtime::PageRegistry::Entry& page, Identity who,
                                  Method method, const Keys& keys,
                                  const std::map<std::string, std::string>& values,
                                  PageReport& report) {
  const Asked asked = askedOf(method, keys, values);
  const testkit::Fields& query = asked.query;
  const testkit::Fields& form = asked.form;
  const std::vector<testkit::FilePart>& files = asked.files;
  Run run;
  if (std::chrono::steady_clock::now() > deadline_) {
    run.skipped = report.cut = true;
    return run;
  }
  enterAs(who);
  ++report.runs;
  {
    Probe probe;
    const long long writesBefore = db::writesOnThisThread();
    const long long keptBefore = db::committedWritesOnThisThread();
    try {
      if (method == Method::Get)
        run.reply = get(page.address, query);
      else if (method == Method::Form)
        run.reply = post(page.address, form, query);
      else
        run.reply = postMultipart(page.address, form, files, query);
    } catch (const std::exception& e) {
      run.escaped = e.what();
    } catch (...) {
      run.escaped = "an exception that is no std::exception";
    }
    run.writes = db::writesOnThisThread() - writesBefore;
    run.kept = db::committedWritesOnThisThread() - keptBefore;
    run.checks = std::move(probe.checks);
    run.keys = std::move(probe.keys);
  }
  report.errorReports += static_cast<int>(run.reply.logLines.size());
  if (report.firstErrorReport.empty() && !run.reply.logLines.empty())
    report.firstErrorReport = run.reply.logLines.front();
  return run;
}

void PageSweep::check(const Run& run, const runtime::PageRegistry::Entry& page, Identity who,
                      Method method, const std::string& key, const std::string& value,
                      PageReport& report) {
  auto found = [&](std::string what) {
    report.findings.push_back({page.progId, page.address, who, method, key, value, std::move(what)});
  };
  if (run.skipped) return;
  const testkit::Reply& r = run.reply;
  if (run.escaped) found("an exception escaped the page runner: " + *run.escaped);
  // Past the bound a page that sends a stored file answers 503, as /file/ does.
  if (r.status >= 500 && !(run.held && r.status == 503)) found("answered with status " + std::to_string(r.status));
  // A wait (a hash, a mail server, a file call in the upload folder) made
  // while the page held its transaction open kept every other writer waiting.
  for (const auto& line : r.logLines)
    if (line.find("while its thread held a database transaction open") != std::string::npos)
      found("waited inside its transaction: " + shown(line.substr(0, 200)));
  // The server engine names a value its column cannot hold ("integer out
  // of range"); the page should have refused it before the statement.
  for (const auto& line : r.logLines)
    if (line.find("out of range") != std::string::npos)
      found("a number too wide for its column reached the database: " + shown(line.substr(0, 200)));
  if (isMarkup(r)) {
    for (const Hostile& h : hostileValues()) {
      if (h.marker.empty()) continue;
      const auto at = r.body.find(h.marker);
      if (at != std::string::npos)
        found("hostile markup written back unencoded (" + h.label + "): ..." + around(r.body, at) + "...");
    }
    if (const auto at = scriptAddress(r.body))
      found("a javascript: address from the request made a link or location: ..." +
            around(r.body, *at) + "...");
  }
  // A link to such a page, followed from another site, is followed again
  // from the site with the session.
  if (page.kind == runtime::PageKind::View && method == Method::Get && run.writes > 0)
    found("wrote to the database on a GET, which the page table says changes nothing (" +
          std::to_string(run.writes) + " statements)");
  // What an outsider can make the site keep is counted against his bounds,
  // which only the pages the table marks as storing apply.
  const bool outsider = who == Identity::None || who == Identity::Customer;
  if (outsider && run.kept > 0 && page.reach != runtime::Reach::Stores && page.reach != runtime::Reach::Counts)
    found(std::string("kept a write ") + nameOf(who) +
          ", which the page table does not mark as storing for outsiders (" + std::to_string(run.kept) +
          " statements)");
  // A page that no staff session check stopped ran for the visitor.
  const bool stopped = std::any_of(run.checks.begin(), run.checks.end(), [](const auto& c) { return !c.signedIn; });
  if (who == Identity::None && !stopped && !run.held && page.reach == runtime::Reach::Staff)
    found("ran without a staff sign-in, which the page table does not mark as open to outsiders");
  if (who == Identity::None) {
    for (const auto& c : run.checks) {
      if (c.signedIn) continue;
      if (r.status != 200 || r.location || r.body != c.entryScript)
        found("the session check of " + c.startup +
              " answered a request without a session with more than its entry script: status " +
              std::to_string(r.status) + (r.location ? ", redirect to " + *r.location : "") +
              ", body \"" + shown(r.body.substr(0, 200)) + "\"");
      break;
    }
  }
  const auto now = filesOutsideUploads();
  if (now != baseline_) {
    for (const auto& [path, stamp] : now) {
      const auto b = baseline_.find(path);
      if (b == baseline_.end() || b->second != stamp)
        found("wrote a file outside the upload folder: " + path);
    }
    for (const auto& [path, stamp] : baseline_)
      if (!now.count(path)) found("removed a file outside the upload folder: " + path);
    baseline_ = now;
  }
  for (const auto& f : escapedFiles()) found("wrote a file outside the upload folder: " + f);
}

void PageSweep::checkAssets(const Run& run, const runtime::PageRegistry::Entry& page, Identity who,
                            Method method, PageReport& report) {
  if (run.skipped || !isMarkup(run.reply)) return;
  if (!assets_ || &assets_->pages() != env_.pages)
    assets_ = std::make_unique<AssetCheck>(
        std::vector<fs::path>{fs::path(LUMORA_SOURCE_DIR) / "web", fs::path(LUMORA_STATIC_DIR)}, *env_.pages,
        env_.settings.sitePrefix);
  auto found = [&](std::string what) {
    report.findings.push_back({page.progId, page.address, who, method, "*", "1", std::move(what)});
  };
  for (const std::string& path : assetsOfMarkup(run.reply.body, page.address)) {
    if (!report.assetsSeen.insert(toLowerAscii(path)).second) continue;
    switch (assets_->state(path)) {
      case AssetState::NotBuilt: report.notBuilt.insert(path); break;
      case AssetState::Missing:
        found("names " + path + ", which no file of the web part or the static set and no page answers");
        break;
      case AssetState::Found:
        for (const auto& inner : assets_->missingInStyleSheet(path))
          found("loads the style sheet " + path + ", which names " + inner + ", which no file answers");
        break;
    }
  }
}

void PageSweep::learnKeys(const runtime::PageRegistry::Entry& page, Identity who, Keys& keys,
                          PageReport& report) {
  const std::map<std::string, std::string> ones = {{"", "1"}};
  auto absorb = [&](const Run& run, Method m) {
    check(run, page, who, m, "*", "1", report);
    checkAssets(run, page, who, m, report);
    bool grew = false;
    for (const auto& [lower, use] : run.keys) {
      auto [it, fresh] = keys.try_emplace(lower, use);
      if (!fresh && (it->second.sources | use.sources) != it->second.sources) grew = true;
      it->second.sources |= use.sources;
      grew = grew || fresh;
    }
    return grew;
  };
  absorb(runOnce(page, who, Method::Get, keys, ones, report), Method::Get);
  for (int round = 0; round < kLearnRounds; ++round) {
    bool grew = false;
    for (const Method m : {Method::Get, Method::Form, Method::Multipart})
      grew = absorb(runOnce(page, who, m, keys, ones, report), m) || grew;
    if (!grew) break;
  }
}

bool PageSweep::heldRun(const runtime::PageRegistry::Entry& page, Identity who, const Keys& keys,
                        const std::string& value, PageReport& report) {
  Asked asked = askedOf(Method::Multipart, keys, {{"", value}});
  // Every file part a picture, so that each page stores what it takes, and
  // the text keys in the query too, for the pages that read them there.
  for (testkit::FilePart& f : asked.files) f = {f.field, "sweep.gif", "image/gif", kOnePixelGif};
  asked.query.insert(asked.query.end(), asked.form.begin(), asked.form.end());
  auto found = [&](std::string what) {
    report.findings.push_back(
        {page.progId, page.address, who, Method::Multipart, "*", value, "with the upload folder held, " + what});
  };
  enterAs(who);
  ++report.runs;
  const std::size_t logBefore = log_.errors().size();
  const int taken = db::handlesTaken();
  testkit::HeldFolder folder(uploadDir_);
  const auto aside = requestAside(testkit::multipartRequest(page.address, asked.form, asked.files, asked.query));
  if (!testkit::heldOrAnswered(folder, *aside, std::chrono::minutes(1)))
    found("neither answered nor made a call in the folder within the hang guard");
  bool moved = false;
  if (folder.held()) ++report.held;
  if (folder.held() && !aside->done()) {
    // The page waits: it holds nothing others need.
    if (db::handlesTaken() > taken) found("held a connection of the pool while it waited in the upload folder");
    http::detail::moveClock(std::chrono::seconds(6));
    moved = true;
    if (!aside->answered(heldGuard_)) found("waited in the held call past the moved bound");
  }
  folder.letGo();
  folder.disarm();
  if (!aside->answered(std::chrono::minutes(2))) found("did not answer once the folder was let go");
  if (!testkit::stepsAsideReturned()) found("a step it sent aside did not return once the folder was let go");
  if (moved) http::detail::moveClock(-std::chrono::seconds(6));
  Run run;
  run.held = true;
  const Response& answer = aside->answer();
  run.reply.status = answer.status();
  run.reply.body = answer.body();
  run.reply.headers = answer.headers();
  run.reply.location = answer.redirectTarget();
  run.reply.contentType = answer.contentType();
  const auto errors = log_.errors();
  run.reply.logLines.assign(errors.begin() + static_cast<long>(logBefore), errors.end());
  run.escaped = aside->escaped();
  report.errorReports += static_cast<int>(run.reply.logLines.size());
  check(run, page, who, Method::Multipart, "*", value, report);
  // Its words, never the reader's failure or where the server keeps files.
  const std::string said = run.reply.body + run.reply.location.value_or("");
  for (const std::string_view raw : {"does not answer", "filesystem error"})
    if (said.find(raw) != std::string::npos) found("answered with a raw error text: " + shown(said.substr(0, 200)));
  if (said.find(dir_.string()) != std::string::npos) found("answered with a server path: " + shown(said.substr(0, 200)));
  return folder.held();
}

void PageSweep::sweepAs(const runtime::PageRegistry::Entry& page, Identity who, PageReport& report) {
  deadline_ = std::chrono::steady_clock::now() + identityBudget_;
  Keys keys;
  learnKeys(page, who, keys, report);
  // Keys that name a record ("1") often end a save before its files; empty
  // ones make a new record.
  if (!heldRun(page, who, keys, "1", report)) heldRun(page, who, keys, "", report);
  if (keys.empty()) return;  // the empty requests were the whole test
  // A customer is swept for what he can make the site keep; hostile values
  // are the visitor's runs' and the staff's.
  if (who == Identity::Customer) return;
  for (const Hostile& h : hostileValues()) {
    for (const Method m : {Method::Get, Method::Form, Method::Multipart}) {
      const Run run = runOnce(page, who, m, keys, {{"", h.value}}, report);
      check(run, page, who, m, "*", h.value, report);
    }
  }
  // Each key alone, the others harmless: a check of one key cannot stop
  // the page before it writes another back.
  std::size_t n = 0;
  for (const auto& [lower, use] : keys) {
    if (++n > kMaxKeysAlone) break;
    const Method m = has(use.sources, KeySource::Multipart) || has(use.sources, KeySource::UploadFile)
                         ? Method::Multipart
                         : has(use.sources, KeySource::Form) ? Method::Form : Method::Get;
    for (const Hostile& h : hostileValues()) {
      if (!h.alone) continue;
      const Run run = runOnce(page, who, m, keys, {{"", "1"}, {lower, h.value}}, report);
      check(run, page, who, m, use.name, h.value, report);
    }
  }
}

PageReport PageSweep::sweepPage(const runtime::PageRegistry::Entry& page) {
  PageReport report;
  report.progId = page.progId;
  report.address = page.address;
  resetDatabase();
  signIn("sweepstaff");
  signIn("sa");
  exec("INSERT INTO ZQ_Customer (UserName, TureName, EmailAddress, AccountState) VALUES (?, '客户', 'k@lumora.cn', '1')",
       {std::string(kSweepCustomer)});
  // A draft of sa's to the staff member with one attachment, mail 1 of a
  // fresh database: the mail pages' keys of "1" reach a stored file.
  const long long mail = runtime::storeMail(db(), {.subject = Value("草稿"), .content = Value("<p>稿</p>"),
                                                   .from = Value("sa"), .impDegree = Value("C"), .status = Value("0"),
                                                   .date = Value(clock_.now()),
                                                   .to = runtime::RecipientList("*sweepstaff-0-0-0*")});
  exec("INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName, FileTitle) VALUES (?, 1, '1', '附件')",
       {mail});
  std::ofstream(uploadDir_ / "1") << "sweep attachment";
  // A file of the web part beside the uploads, so a page that deletes
  // outside the upload folder has something to delete.
  std::ofstream(webRoot_ / kCanaryName) << "canary";
  baseline_ = filesOutsideUploads();
  for (const Identity who : {Identity::None, Identity::Customer, Identity::Staff, Identity::Sa})
    sweepAs(page, who, report);
  // The embedded engine checks its file; a server engine keeps its own.
  const std::string integrity = db().engine() == "sqlite" ? scalar("PRAGMA integrity_check").toText() : "ok";
  if (integrity != "ok")
    report.findings.push_back({page.progId, page.address, Identity::Sa, Method::Get, "*", "",
                               "the database failed its integrity check: " + integrity});
  return report;
}

}  // namespace lumora::sweep
