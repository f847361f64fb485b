// Sign-in generations in the shared values, read through what this host
// keeps of them.
#include "runtime/frame/sign_ins.h"

#include "platform/http/host.h"
#include "platform/sys/random.h"
#include "runtime/frame/shared_values.h"
#include "runtime/frame/startup.h"
#include "runtime/text/account_lists.h"

namespace lumora::runtime::frame {
namespace {

std::string valueName(const SignInKind& kind, std::string_view account) {
  return std::string(kind.valuePrefix) + accountKey(account);
}

// Random, so a generation never comes back, not even after the values of
// a host that kept them in memory are gone.
std::string freshGeneration() { return sys::randomHex(12); }

double now(const PageContext& ctx) { return ctx.env.clock->seconds(); }
// A host on the embedded engine serves the installation alone: it is the
// only writer of the generations, save a restore, which writes a new
// restore mark, so what it has read or written of them holds until then.
double cacheSeconds(PageContext& ctx) {
  const int seconds = ctx.env.settings.signInCacheSeconds;
  return seconds <= 0 || valuesShareHosts(ctx) ? seconds : RecentValues::kForever;
}

// The restore mark, read at most once in the cache time. On the embedded
// engine a new one makes the host forget the generations it keeps.
std::string restoreMark(PageContext& ctx) {
  const std::string mark = ctx.env.recentSignIns
                               .get(sharedValues(ctx), config::kSignInsRestoredValue, now(ctx),
                                    ctx.env.settings.signInCacheSeconds)
                               .value_or("");
  if (!valuesShareHosts(ctx)) ctx.env.recentSignIns.holdWhile(mark);
  return mark;
}

// Before a generation is read: the page's connection, since the values may
// live in the database; on the embedded engine the restore mark, under
// which the host keeps what it read.
void readyToRead(PageContext& ctx) {
  if (!ctx.conn) openPageConnection(ctx);
  if (!valuesShareHosts(ctx)) restoreMark(ctx);
}

// The identity a sign-in records and a session is judged by: that of the
// database the page's connection reaches, read there, not the host's,
// which a restart may change while the sign-in reads the account.
std::string identityOfPageDatabase(PageContext& ctx) {
  if (!ctx.conn) openPageConnection(ctx);
  return DatabaseSharedValues(ctx.db()).get(config::kDatabaseIdentityValue).value_or("");
}

std::string_view nameIn(std::string_view identity) {
  const std::size_t blank = identity.find(' ');
  return blank == std::string_view::npos ? std::string_view() : identity.substr(blank + 1);
}

}  // namespace

std::string currentSignIn(PageContext& ctx, const SignInKind& kind, std::string_view account) {
  readyToRead(ctx);
  return ctx.env.recentSignIns.get(sharedValues(ctx), valueName(kind, account), now(ctx), cacheSeconds(ctx))
      .value_or("");
}

bool holdsCurrentSignIn(PageContext& ctx, const SignInKind& kind, std::string_view account) {
  if (currentSignIn(ctx, kind, account) != ctx.session.get(kind.sessionKey).toText()) return false;
  // The session store ends a session of another database at once; a page
  // whose connection was opened after a restart changed the database, on
  // a session found before, is judged here (the host sets the identity
  // before the text).
  if (http::SessionStore::ofAnotherDatabase(ctx.session, ctx.application.get(kServedDatabaseKey).toText()))
    return false;
  const std::string restored = restoreMark(ctx);
  if (ctx.session.get(kind.judgedKey).toText() == restored) return true;
  // The first request since a restore (or since the sign-in, once one has
  // been made): the account as the database now holds it.
  if (ctx.db().query(std::string(kind.maySignInSql), {std::string(account)}).eof()) return false;
  ctx.session.set(kind.judgedKey, restored);
  return true;
}

std::string signInBeforeCheck(PageContext& ctx, const SignInKind& kind, std::string_view account) {
  // No account has an empty name: nothing to read.
  if (accountKey(account).empty()) return "";
  readyToRead(ctx);
  // Read afresh where another host may have changed it since this one
  // kept it.
  return ctx.env.recentSignIns
      .read(sharedValues(ctx), valueName(kind, account), now(ctx), cacheSeconds(ctx),
            valuesShareHosts(ctx) ? RecentValues::Fresh::Read : RecentValues::Fresh::Kept)
      .value_or("");
}

void takeSignIn(PageContext& ctx, const SignInKind& kind, std::string_view generation) {
  ctx.session.set(kind.sessionKey, std::string(generation));
  // Judged again at its next request: a restore may have come between the
  // sign-in's reading of the account and now.
  ctx.session.remove(kind.judgedKey);
  // The database whose account signed in; a host that serves another
  // (after a switch) signs the session out.
  const std::string identity = identityOfPageDatabase(ctx);
  if (identity.empty())
    ctx.session.remove(http::SessionStore::kDatabaseKey);
  else
    ctx.session.set(http::SessionStore::kDatabaseKey, identity);
}

void startNewSignIn(PageContext& ctx, const SignInKind& kind, std::string_view account, OwnSession own) {
  const std::string generation = freshGeneration();
  if (!ctx.conn) openPageConnection(ctx);
  ctx.env.recentSignIns.set(sharedValues(ctx), valueName(kind, account), generation, now(ctx), cacheSeconds(ctx));
  if (own == OwnSession::Stays && sameAccount(ctx.session.get(kind.accountKey).toText(), account))
    ctx.session.set(kind.sessionKey, generation);
}

std::string prepareDatabaseIdentity(db::Connection& conn, std::string_view database) {
  const std::string name(config::kDatabaseIdentityValue);
  const auto read = [&] {
    const db::Recordset rs = conn.query("SELECT ValueText, Revision FROM OA_SharedValue WHERE ValueName = ?", {name});
    return rs.eof() ? std::pair<std::string, Value>{} : std::pair{rs["ValueText"].toText(), rs["Revision"]};
  };
  const std::string made = sys::randomHex(16) + " " + std::string(database);
  conn.execute("INSERT INTO OA_SharedValue (ValueName, ValueText, Revision, ChangeTime) VALUES (?, ?, 0, ?)"
               " ON CONFLICT DO NOTHING",
               {name, made, db::databaseNow()});
  auto [held, revision] = read();
  // Made under another name: the database is a copy of another, and its
  // sessions are not this one's. A host that replaced it first wins.
  if (nameIn(held) != database) {
    conn.execute("UPDATE OA_SharedValue SET ValueText = ?, Revision = Revision + 1, ChangeTime = ?, FadeTime = NULL"
                 " WHERE ValueName = ? AND Revision = ?",
                 {made, db::databaseNow(), name, revision});
    held = read().first;
  }
  return held;
}

}  // namespace lumora::runtime::frame
