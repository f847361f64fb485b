// Fetches the new mail of every external account of the signed-in user
// over POP3 and files each message as an inbox mail of the user, with its
// attachments in the mail's own folder, then sends the browser to the
// inbox. A failing account or message is passed over; a mailbox is emptied
// on the server only when the account asks for it and every new message
// of it was stored.
#include "messaging/extmail/pages.h"

#include "messaging/extmail/pop_store.h"
#include "platform/mail/mime_parse.h"
#include "platform/mail/pop3.h"
#include "runtime/messages/mail_password.h"
#include "runtime/frame/shared_values.h"
#include "runtime/frame/startup.h"
#include "runtime/text/account_lists.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

namespace lumora::messaging::extmail {

namespace {

struct Account {
  long long oaid = 0;
  std::string host, port, login, storedPassword, keep;
};

struct Report {
  int stored = 0, known = 0, failed = 0, tooLarge = 0;
  bool complete = true, deleted = false;
  std::string stop;  // why the mailbox was not gone through, if it was not
};

// One fetch of a user's accounts at a time, across threads and hosts (an
// account belongs to one user, whose fetch alone reads it): a claim in the
// shared values that lapses by itself should its fetch die. One claim for
// them all keeps a fetch to a few statements whatever the number of
// accounts.
class FetchClaim {
 public:
  FetchClaim(runtime::PageContext& ctx, const Value& user, std::chrono::seconds span)
      : ctx_(ctx), name_("PopMailFetch." + runtime::accountKey(user.toText())) {
    const long long now = epochSeconds();
    runtime::sharedValues(ctx_).update(name_, [&](const std::optional<std::string>& v) -> std::optional<std::string> {
      held_ = !v || std::atoll(v->c_str()) < now;
      return held_ ? std::to_string(now + span.count()) : v;
    });
  }
  ~FetchClaim() {
    if (!held_) return;
    try {
      runtime::sharedValues(ctx_).remove(name_);
    } catch (const std::exception&) {
      // Left to lapse at its time.
    }
  }
  FetchClaim(const FetchClaim&) = delete;
  FetchClaim& operator=(const FetchClaim&) = delete;
  bool held() const { return held_; }

 private:
  static long long epochSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  runtime::PageContext& ctx_;
  std::string name_;
  bool held_ = false;
};

std::vector<Account> accountsOf(runtime::PageContext& ctx, const Value& user) {
  std::vector<Account> out;
  for (const auto& row : ctx.db().query(
           "SELECT OAID, POPIP, PopPort, EUsername, EPassword, IsBaoLiu FROM SA_Email"
           " WHERE Username = ? ORDER BY OAID",
           {user}))
    out.push_back({row["OAID"].toInt64(), row["POPIP"].toText(), row["PopPort"].toText(),
                   row["EUsername"].toText(), row["EPassword"].toText(), row["IsBaoLiu"].toText()});
  return out;
}

// The UIDs already filed for each account, in one read, compared exactly:
// the database would match "AbC" with "abc", and servers tell those apart.
using KnownUids = std::map<long long, std::set<std::string>>;
KnownUids storedUids(runtime::PageContext& ctx, const std::vector<Account>& accounts) {
  KnownUids out;
  if (accounts.empty()) return out;
  std::vector<Value> keys;
  for (const Account& a : accounts) keys.emplace_back(a.oaid);
  for (const auto& row : ctx.db().query(
           "SELECT EOAID, MSGID FROM ZQ_Email WHERE EOAID IN (" + db::placeholders(keys.size()) + ")", keys))
    out[row["EOAID"].toInt64()].insert(row["MSGID"].toText());
  return out;
}

void fetchMailbox(runtime::PageContext& ctx, const Account& a, const std::set<std::string>& known,
                  mail::Pop3Session& session, const std::vector<mail::Pop3Message>& list, Report& r) {
  const runtime::Settings& s = ctx.env.settings;
  long long bytes = 0;
  for (const mail::Pop3Message& m : list) {
    if (known.contains(m.uid)) {
      ++r.known;
      continue;
    }
    if (r.stored + r.failed >= s.mailFetchMaxMessages) {
      r.complete = false;
      r.stop = "message limit reached";
      return;
    }
    if (m.size > s.mailFetchMaxBytes) {  // never fits: the ones after it still come
      ++r.tooLarge;
      r.complete = false;
      continue;
    }
    if (bytes + m.size > s.mailFetchMaxBytes) {
      r.complete = false;
      r.stop = "byte limit reached";
      return;
    }
    const auto text = session.retrieve(m.number, s.mailFetchMaxBytes - bytes);
    if (!text) {
      r.complete = false;
      r.stop = session.error();
      return;
    }
    bytes += static_cast<long long>(text->size());
    const auto parsed = mail::mime::parseMessage(*text);
    try {
      if (!parsed) throw std::runtime_error("no message");
      storeFetchedMail(ctx, {a.oaid, m.uid, *parsed});
      ++r.stored;
    } catch (const std::exception&) {
      // The message stays on the server for the next fetch.
      ++r.failed;
      r.complete = false;
    }
  }
}

Report fetchAccount(runtime::PageContext& ctx, const Account& a, const std::set<std::string>& known,
                    std::chrono::steady_clock::time_point deadline) {
  Report r;
  mail::Pop3Options options;
  options.policy.allowPrivate = ctx.env.settings.mailAllowPrivateHosts;
  options.deadline = deadline;
  mail::Pop3Session session(options);
  std::optional<std::vector<mail::Pop3Message>> list;
  {
    mail::Pop3Server server{a.host, a.port, a.login, runtime::openMailPassword(ctx, a.storedPassword)};
    list = session.open(server);
    std::fill(server.password.begin(), server.password.end(), '\0');
  }
  if (!list) {
    r.complete = false;
    r.stop = session.error();
    return r;
  }
  fetchMailbox(ctx, a, known, session, *list, r);
  if (r.complete && a.keep == "0") {
    bool marked = true;
    for (const mail::Pop3Message& m : *list) marked = marked && session.markDeleted(m.number);
    r.deleted = marked && session.quit();
    if (!r.deleted) r.stop = session.error();
  } else {
    session.quit();
  }
  return r;
}

void logReport(runtime::PageContext& ctx, const Value& user, long long oaid, const Report& r) {
  std::string line = "POP3 fetch of account " + std::to_string(oaid) + " of " + user.toText() + ": " +
                     std::to_string(r.stored) + " stored, " + std::to_string(r.known) + " already stored";
  if (r.failed) line += ", " + std::to_string(r.failed) + " not stored";
  if (r.tooLarge) line += ", " + std::to_string(r.tooLarge) + " too large";
  line += r.deleted ? ", mailbox emptied" : ", mailbox kept";
  if (!r.stop.empty()) line += "; stopped: " + r.stop;
  ctx.log().info(line);
}

void fetchAll(runtime::PageContext& ctx, const Value& user, const std::vector<Account>& accounts,
              std::chrono::seconds span, std::chrono::steady_clock::time_point deadline) {
  if (accounts.empty()) return;
  try {
    FetchClaim claim(ctx, user, span + std::chrono::seconds(60));
    if (!claim.held()) {
      ctx.log().info("POP3 fetch of " + user.toText() + " passed over: already running");
      return;
    }
    const KnownUids known = storedUids(ctx, accounts);
    static const std::set<std::string> kNone;
    for (const Account& a : accounts) {
      try {
        const auto it = known.find(a.oaid);
        logReport(ctx, user, a.oaid, fetchAccount(ctx, a, it == known.end() ? kNone : it->second, deadline));
      } catch (const std::exception& e) {
        ctx.log().info("POP3 fetch of account " + std::to_string(a.oaid) + " failed: " + e.what());
      }
    }
  } catch (const std::exception& e) {
    ctx.log().info("POP3 fetch of " + user.toText() + " failed: " + e.what());
  }
}

}  // namespace

void PQOutpopmail::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value user = ctx.session.get("UserName");
  std::vector<Account> accounts;
  try {
    accounts = accountsOf(ctx, user);
  } catch (const db::DbError&) {
    // Counts as a user without accounts: the inbox shows what there is.
  }
  auto& out = ctx.response;
  out.write("<html>\r\n");
  out.write("<head>\r\n");
  out.write("<title>邮件接收 </title>\r\n");
  out.write("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
  out.write("</head>\r\n");
  out.write("<body>\r\n");
  out.write("<center><font size=\"5\" color=\"#ff0000\">邮件接收</font><br><hr>\r\n");

  const auto span = std::chrono::seconds(std::max(1, ctx.env.settings.mailFetchSeconds));
  const auto deadline = std::chrono::steady_clock::now() + span;
  fetchAll(ctx, user, accounts, span, deadline);
  ctx.conn.reset();
  out.redirect("../messagelist.asp");
}

}  // namespace lumora::messaging::extmail
