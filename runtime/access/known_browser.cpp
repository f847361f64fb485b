// Passes of the known-browser cookie: "<kind>.<account>.<id>.<issued>.<mac>"
// joined by "~", the account as a keyed digest (so the cookie of a shared
// PC names no one), the id 16 random bytes in hex, the issue time in
// seconds of the server's clock, the mac libsodium's crypto_auth of the
// rest under a mark of this form, followed by the account's sign-in
// generation when it has one: a pass of the earlier form, which held the
// account in base64, fails it and reads as none, and so does one issued
// under an earlier generation. An account that never had a new generation
// signs as before, so its passes stand. Digest and mac are in URL-safe
// base64.
#include "runtime/access/known_browser.h"

#include <sodium.h>

#include <array>
#include <cassert>
#include <vector>

#include "platform/sys/random.h"
#include "platform/value/vb.h"
#include "platform/value/whole.h"
#include "runtime/frame/shared_values.h"
#include "runtime/frame/sign_ins.h"
#include "runtime/frame/startup.h"
#include "runtime/text/account_lists.h"

namespace lumora::runtime::access {
namespace {

using Key = std::array<unsigned char, crypto_auth_KEYBYTES>;

constexpr long long kDaySeconds = 86400;
// Put before what the mac signs; a new form of pass gets a new mark.
constexpr std::string_view kFormMark = "pass2|";

char kindLetter(LoginKind kind) { return kind == LoginKind::Staff ? 's' : 'c'; }

const SignInKind& signInsOf(LoginKind kind) { return kind == LoginKind::Staff ? kStaffSignIns : kCustomerSignIns; }

long long secondsOf(const Date& d) { return d.dayNumber() * kDaySeconds + d.hour * 3600 + d.minute * 60 + d.second; }

std::string base64(std::string_view bytes) {
  constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    variant);
  out.resize(out.find('\0'));
  return out;
}

std::optional<Key> keyOf(const std::optional<std::string>& text) {
  Key key;
  std::size_t len = 0;
  if (!text || sodium_hex2bin(key.data(), key.size(), text->data(), text->size(), nullptr, &len, nullptr) != 0 ||
      len != key.size())
    return std::nullopt;
  return key;
}

// The key lives in the table on either engine, so that a restart of a host
// on the embedded database keeps the browsers it knew. It never changes
// once made, so a host keeps it once read, by the database it came from.
std::optional<Key> storedKey(PageContext& ctx) {
  const std::string kept = "KnownBrowser.key " + ctx.application.get(kConnectStringKey).toText();
  if (std::optional<Key> key = keyOf(ctx.env.keptFromDatabase.get(kept))) return key;
  DatabaseSharedValues values(ctx.db());
  const std::optional<std::string> text = values.get(kKnownBrowserKeyValue);
  const std::optional<Key> key = keyOf(text);
  if (key) ctx.env.keptFromDatabase.set(kept, *text);
  return key;
}

Key keyMadeOnce(PageContext& ctx) {
  if (const std::optional<Key> key = storedKey(ctx)) return *key;
  const std::string freshText = sys::randomHex(crypto_auth_KEYBYTES);
  DatabaseSharedValues values(ctx.db());
  // Two hosts making one at once keep the first.
  values.update(kKnownBrowserKeyValue, [&](const std::optional<std::string>& v) -> std::optional<std::string> {
    return keyOf(v) ? v : std::optional<std::string>(freshText);
  });
  const std::optional<Key> key = storedKey(ctx);
  assert(key && "the key was just stored");
  return *key;
}

struct Pass {
  std::string signedPart;  // everything before the mac
  std::string mac;
  char kind = 0;
  std::string account;  // as encoded
  std::string id;
  long long issued = 0;
};

std::string macOf(const Key& key, std::string_view text, std::string_view generation) {
  std::string marked = std::string(kFormMark) + std::string(text);
  if (!generation.empty()) marked += "|" + std::string(generation);
  unsigned char mac[crypto_auth_BYTES];
  crypto_auth(mac, reinterpret_cast<const unsigned char*>(marked.data()), marked.size(), key.data());
  return base64(std::string_view(reinterpret_cast<const char*>(mac), sizeof mac));
}

// The account as a pass names it: a keyed digest of its kind and lower-cased
// name, which tells the name to no one without the key.
std::string digestOf(const Key& key, char kind, std::string_view account) {
  const std::string text = std::string("account|") + kind + "|" + toLowerAscii(account);
  unsigned char digest[16];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                     key.data(), key.size());
  return base64(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

// The length of an account's digest in a pass: 16 bytes in base64; the
// earlier form held the name itself.
constexpr std::size_t kDigestLength = 22;

std::optional<Pass> parsePass(std::string_view text) {
  const std::vector<std::string> parts = vb::split(std::string(text), ".");
  if (parts.size() != 5 || parts[0].size() != 1 || parts[1].size() != kDigestLength || parts[2].size() != 32)
    return std::nullopt;
  const std::optional<long long> issued = whole::read(parts[3], whole::kExactKey);
  if (!issued) return std::nullopt;
  Pass p;
  p.kind = parts[0][0];
  p.account = parts[1];
  p.id = parts[2];
  p.issued = *issued;
  p.mac = parts[4];
  p.signedPart = std::string(text.substr(0, text.rfind('.')));
  return p;
}

// Whether the pass is younger than a pass's lifetime.
bool young(PageContext& ctx, const Pass& p) {
  const long long days = ctx.env.settings.knownBrowserDays;
  return secondsOf(ctx.now()) - p.issued < days * kDaySeconds;
}

bool holds(PageContext& ctx, const Key& key, const Pass& p, std::string_view generation) {
  const std::string expected = macOf(key, p.signedPart, generation);
  if (expected.size() != p.mac.size() || sodium_memcmp(expected.data(), p.mac.data(), expected.size()) != 0)
    return false;
  return young(ctx, p);
}

std::vector<Pass> passesOf(PageContext& ctx) {
  std::vector<Pass> out;
  const std::string cookie = ctx.request.cookies()[kKnownBrowserCookie].toText();
  if (cookie.empty() || cookie.size() > 4096) return out;
  for (const std::string& part : vb::split(cookie, "~"))
    if (std::optional<Pass> p = parsePass(part)) out.push_back(std::move(*p));
  return out;
}

}  // namespace

std::optional<std::string> knownBrowser(PageContext& ctx, LoginKind kind, std::string_view account) {
  if (ctx.env.settings.knownBrowserDays <= 0 || account.empty()) return std::nullopt;
  std::vector<Pass> passes = passesOf(ctx);
  // A browser without passes costs no look at the key.
  if (passes.empty()) return std::nullopt;
  sys::startSodium();
  const std::optional<Key> key = storedKey(ctx);
  if (!key) return std::nullopt;
  const std::string digest = digestOf(*key, kindLetter(kind), account);
  const std::string generation = currentSignIn(ctx, signInsOf(kind), account);
  for (const Pass& p : passes)
    if (p.kind == kindLetter(kind) && p.account == digest && holds(ctx, *key, p, generation)) return p.id;
  return std::nullopt;
}

void rememberBrowser(PageContext& ctx, LoginKind kind, std::string_view account, std::string_view generation) {
  const int days = ctx.env.settings.knownBrowserDays;
  if (days <= 0 || account.empty()) return;
  sys::startSodium();
  const Key key = keyMadeOnce(ctx);
  const std::string encoded = digestOf(key, kindLetter(kind), account);
  // The others' passes are kept while young: their signatures hold their
  // accounts' generations, which only a sign-in to them can check.
  std::vector<std::string> kept;
  for (const Pass& p : passesOf(ctx))
    if (!(p.kind == kindLetter(kind) && p.account == encoded) && young(ctx, p))
      kept.push_back(p.signedPart + "." + p.mac);
  const std::string signedPart = std::string(1, kindLetter(kind)) + "." + encoded + "." + sys::randomHex(16) + "." +
                                 std::to_string(secondsOf(ctx.now()));
  kept.push_back(signedPart + "." + macOf(key, signedPart, generation));
  const std::size_t drop = kept.size() > kKnownBrowserPasses ? kept.size() - kKnownBrowserPasses : 0;
  std::string value;
  for (std::size_t i = drop; i < kept.size(); ++i) value += (value.empty() ? "" : "~") + kept[i];
  ctx.response.setCookie({std::string(kKnownBrowserCookie), value, vb::dateAdd("d", days, ctx.now()), true});
}

std::string nameDigest(PageContext& ctx, LoginKind kind, std::string_view name) {
  const Key key = keyMadeOnce(ctx);
  return sys::digestHex(std::string("nobody|") + kindLetter(kind) + "|" + accountKey(name), 8,
                        std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
}

}  // namespace lumora::runtime::access
