// The page sweep: runs a page through the real page runner without a
// session, as a portal customer, as a staff account with no rights and as sa; learns which
// request keys the page reads by watching the lookups, then sends hostile
// values in those keys as a GET, a form post and a multipart post, and
// records every answer that shows a fault.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/frame/page_registry.h"
#include "testkit/page_test.h"
#include "tests/sweep/assets.h"

namespace lumora::sweep {

enum class Identity { None, Customer, Staff, Sa };
enum class Method { Get, Form, Multipart };

// One fault: which page, as whom, how it was asked, and what went wrong.
struct Finding {
  std::string progId, address;
  Identity who = Identity::None;
  Method method = Method::Get;
  std::string key, value;  // key "*": every key held the value
  std::string what;
};

struct PageReport {
  std::string progId, address;
  int runs = 0;
  int errorReports = 0;  // standard error reports: allowed, but counted
  std::string firstErrorReport;  // its event-log line, to read
  bool cut = false;  // a way of asking ran out of its time before all its runs
  int held = 0;      // runs held in a call in the upload folder
  std::vector<Finding> findings;
  // Page addresses the page loads in frames or as pictures that no page has
  // yet: modules still to come, listed and not failed.
  std::set<std::string> notBuilt;
  std::set<std::string> assetsSeen;  // lower-cased, each checked once
};

// The finding as one line a page's author can act on.
std::string describe(const Finding& f);

class PageSweep : public testkit::PageTest {
 protected:
  void SetUp() override;
  // Sweeps one page on a fresh copy of the database.
  PageReport sweepPage(const runtime::PageRegistry::Entry& page);
  // The time each identity has with one page; runs beyond it are left out
  // (and the report says so), so that a slow page cannot hold up the table.
  std::chrono::milliseconds identityBudget_{1500};
  // How long a page held on the upload folder may take to answer once the
  // calls' clock is past the bound: a hang guard, never a measure.
  std::chrono::milliseconds heldGuard_{10000};

 private:
  struct KeyUse {
    std::string name;     // as the page spelled it first
    unsigned sources = 0;  // bits of KeySource
  };
  using Keys = std::map<std::string, KeyUse>;  // by lower-cased name
  struct Run;
  class Probe;

  void sweepAs(const runtime::PageRegistry::Entry& page, Identity who, PageReport& report);
  void learnKeys(const runtime::PageRegistry::Entry& page, Identity who, Keys& keys,
                 PageReport& report);
  Run runOnce(const runtime::PageRegistry::Entry& page, Identity who, Method method,
              const Keys& keys, const std::map<std::string, std::string>& values,
              PageReport& report);
  // Once more, a multipart post of the keys (each `value`) with a picture
  // part, sent aside with the upload folder held from its first call, then
  // the calls' clock past the bound; whether a call was held.
  bool heldRun(const runtime::PageRegistry::Entry& page, Identity who, const Keys& keys, const std::string& value,
               PageReport& report);
  void check(const Run& run, const runtime::PageRegistry::Entry& page, Identity who,
             Method method, const std::string& key, const std::string& value,
             PageReport& report);
  // The pictures, scripts, style sheets and frames of a harmless run's
  // markup: each must be a file of the web part or the static set, or a page.
  void checkAssets(const Run& run, const runtime::PageRegistry::Entry& page, Identity who,
                   Method method, PageReport& report);
  void enterAs(Identity who);
  std::map<std::string, std::pair<std::uintmax_t, long long>> filesOutsideUploads() const;
  std::vector<std::string> escapedFiles();

  std::map<std::string, std::pair<std::uintmax_t, long long>> baseline_;
  std::unique_ptr<AssetCheck> assets_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace lumora::sweep
