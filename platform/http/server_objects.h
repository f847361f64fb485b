// The five server objects a page works with: Request, Response, Session,
// Application and Server. The HTTP host fills them for each request; the
// test harness fills them without a socket. Every lookup by name is
// ASCII case-insensitive.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/value/value.h"
#include "platform/value/whole.h"

namespace lumora {

// Thrown to stop a page early (the end-page error -19691969); only the page
// runner catches it.
struct EndPage {};
inline constexpr long kEndPageError = -19691969;

// Where a page looked a request key up. The page sweep watches the reads
// to learn which keys a page takes, without any page listing them.
enum class KeySource { Any, Query, Form, Cookie, Multipart, UploadFile };

// Sees every lookup of a request key by name on the thread it is set on.
class RequestProbe {
 public:
  virtual ~RequestProbe() = default;
  virtual void keyRead(KeySource source, std::string_view name) = 0;
};
// Sets this thread's probe (nullptr: none) and returns the one before.
RequestProbe* setRequestProbe(RequestProbe* probe);
// Tells this thread's probe, when there is one, of a read.
void noteKeyRead(KeySource source, std::string_view name);

// An ordered list of name/value pairs with case-insensitive lookup.
class Params {
 public:
  explicit Params(KeySource source = KeySource::Any) : source_(source) {}
  // What a probe is told these values are (query, form, cookies).
  void setSource(KeySource source) { source_ = source; }
  void add(std::string name, std::string value);
  // The value; a name sent several times gives its values joined by ", ";
  // a missing name gives Empty.
  Value operator[](std::string_view name) const;
  bool has(std::string_view name) const;
  std::vector<std::string> all(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }
  bool empty() const { return items_.empty(); }
  // The lookups without telling a probe, for the request's own searches.
  const std::string* findFirst(std::string_view name) const;
  Value lookup(std::string_view name) const;

 private:
  std::vector<std::pair<std::string, std::string>> items_;
  KeySource source_ = KeySource::Any;
};

// Percent-decoding of a query or form text ('+' is a blank). Invalid escapes
// are kept as they stand; invalid UTF-8 becomes U+FFFD.
std::string urlDecode(std::string_view s);
// Parses "a=1&b=2" into params.
Params parseQuery(std::string_view s);
// UTF-8 percent-encoding of a query value (Server.URLEncode: blanks as '+').
std::string urlEncode(std::string_view s);
// Server.HTMLEncode of a text: & < > " as entities, nothing else.
std::string htmlEncode(std::string_view s);
// The part of a client address that stands for one client: an IPv4 address
// whole, an IPv6 address by its /64 ("2001:db8:1:2::/64"), since one site
// is handed a whole /64 and picks any address in it; any other text as it
// stands. With ipv6Bits 48, an IPv6 address by its /48, which one customer
// may be handed whole, with its many /64s.
std::string clientNetwork(std::string_view address, int ipv6Bits = 64);

// What a request that waits for other requests waits on: wake() ends the
// wait, from any thread, the first call alone counting. The host then runs
// the request's page again (Response::park); a thread that waits itself
// (waitUntil) goes on.
class WaitTicket {
 public:
  using Clock = std::chrono::steady_clock;
  void wake();
  bool woken() const;
  // Blocks until woken or `until` has come; whether it was woken.
  bool waitUntil(Clock::time_point until);
  // Runs `then` once woken, at once when it is already (the host's
  // resumption); `drop` forgets it unrun (the host is going away).
  void whenWoken(std::function<void()> then);
  void drop();

 private:
  mutable std::mutex m_;
  std::condition_variable cv_;
  bool woken_ = false;
  std::function<void()> then_;
};

class Request {
 public:
  // By name: query string, then form, then cookies, then server variables.
  Value operator[](std::string_view name) const;
  // The value read as a whole number by the rules, blanks and tabs around it
  // dropped; nullopt when missing, not a number or too wide for the rules.
  std::optional<long long> number(std::string_view name, const whole::Rules& rules = whole::kSigned) const;

  const Params& queryString() const { return query_; }
  const Params& form() const { return form_; }
  const Params& cookies() const { return cookies_; }
  // REMOTE_ADDR, SERVER_NAME, SERVER_PORT, URL, PATH_INFO, QUERY_STRING,
  // REQUEST_METHOD, CONTENT_TYPE, CONTENT_LENGTH, HTTP_REFERER,
  // HTTP_USER_AGENT and every HTTP_<HEADER>; "" when unknown.
  std::string serverVariable(std::string_view name) const;
  std::size_t totalBytes() const { return body_->size(); }
  std::string_view body() const { return *body_; }
  // The body's bytes, shared: work that may outlive the request (a write
  // of a posted file made on another thread) keeps them alive.
  const std::shared_ptr<const std::string>& sharedBody() const { return body_; }
  // BinaryRead: the next count bytes of the body.
  std::string binaryRead(std::size_t count);

  std::string_view method() const { return method_; }
  // The address path as requested, percent-decoded ("/helpdesk/qa_list.asp").
  std::string_view path() const { return path_; }
  std::string header(std::string_view name) const;

  // Filled by the host or the test harness.
  struct Init {
    std::string method = "GET";
    std::string path = "/";  // as sent: percent-encoded, without the query
    std::string rawQuery;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string remoteAddr = "127.0.0.1";
    std::string serverName = "127.0.0.1";
    int serverPort = 80;
    // The host keeps a request whose page parks it (Response::park).
    bool parkable = false;
    // Whether the client has closed its side of the connection (it will
    // read no answer); unset: never.
    std::function<bool()> clientGone;
  };
  explicit Request(Init init);
  Request() : Request(Init{}) {}

  // Whether the page may park the request, and since when it has been
  // parked (the first time), which its later runs read; nullopt on its
  // first run.
  bool parkable() const { return parkable_; }
  std::optional<WaitTicket::Clock::time_point> waitingSince() const { return waitingSince_; }
  // By the host, when it parks the request the first time.
  void markWaiting(WaitTicket::Clock::time_point since) {
    if (!waitingSince_) waitingSince_ = since;
  }
  // Whether the client has gone and will read no answer; callable from any
  // thread while the page runs.
  const std::function<bool()>& clientGone() const { return clientGone_; }

 private:
  std::string method_, path_, rawQuery_, remoteAddr_, serverName_;
  std::shared_ptr<const std::string> body_;
  int serverPort_ = 80;
  bool parkable_ = false;
  std::function<bool()> clientGone_;
  std::optional<WaitTicket::Clock::time_point> waitingSince_;
  std::size_t readPos_ = 0;
  Params query_, form_, cookies_, headers_;
};

struct Cookie {
  std::string name, value;
  std::optional<Date> expires;
  // Kept from scripts and other sites as the session cookie is: HttpOnly,
  // SameSite=Strict, and Secure over TLS.
  bool guarded = false;
};

class Response;

// Where a streamed answer goes (the host's connection).
class ResponseSink {
 public:
  virtual ~ResponseSink() = default;
  // The first call sends the head of the response as it stands; every call
  // sends the bytes given, taking them (it may leave an empty buffer of its
  // own in their place).
  virtual void send(const Response& response, std::string& bytes) = 0;
};

class Response {
 public:
  // How much a streaming page holds before it sends (see streamPast).
  static constexpr std::size_t kStreamPiece = 64 * 1024;
  // What the body makes room for at its first write.
  static constexpr std::size_t kBodyReserve = 8 * 1024;

  void write(std::string_view text);
  void write(const char* text) { write(std::string_view(text)); }
  void write(const std::string& text) { write(std::string_view(text)); }
  void write(const Value& v) { write(std::string_view(v.toText())); }
  void binaryWrite(std::string_view bytes);
  void binaryWrite(const char* bytes) { binaryWrite(std::string_view(bytes)); }
  void binaryWrite(const std::string& bytes) { binaryWrite(std::string_view(bytes)); }
  // The same for bytes the page has done with (a stored file it read
  // whole): taken as the body, when it is the first, without a copy.
  void binaryWrite(std::string&& bytes);
  // Writes at most `most` bytes straight into the body: fill(char* to)
  // puts them and returns their end. One copy fewer for a page that writes
  // rows by the hundred thousand.
  template <class Fill>
  void writeWith(std::size_t most, Fill&& fill) {
    const std::size_t at = body_.size();
    if (body_.capacity() < at + most) body_.reserve(std::max(at + most, std::max(2 * body_.capacity(), kBodyReserve)));
    body_.resize(at + most);
    char* const end = fill(body_.data() + at);
    body_.resize(static_cast<std::size_t>(end - body_.data()));
    if (streamAt_ && body_.size() >= streamAt_) flush();
  }
  // 302 to url (non-ASCII percent-encoded as UTF-8), the buffered body
  // dropped, then the end of the page.
  [[noreturn]] void redirect(std::string_view url);

  void setExpires(int minutes);  // 0: expires at once; -1: already expired
  void setExpiresAbsolute(const Date& d);
  void setContentType(std::string type);
  void setCharset(std::string charset);
  void setBuffer(bool on) { buffer_ = on; }
  void clear();
  void setCacheControl(std::string value);
  void addHeader(std::string name, std::string value);
  void setCookie(Cookie c);
  void setStatus(int code, std::string reason = {});
  // From now on the body goes out in pieces whenever `bytes` of it are
  // held, where the host gives a sink (elsewhere it stays whole). The first
  // piece fixes the status, the headers and the cookies: call it only once
  // the page can no longer redirect or report a failure.
  void streamPast(std::size_t bytes = kStreamPiece);
  // Sends what is held now, when streaming.
  void flush();
  // Whether the head has gone out; body() then holds only what has not.
  bool streamed() const { return streamed_; }
  // Set by the host.
  void setSink(ResponseSink* sink) { sink_ = sink; }

  // Asks the host to keep the request, holding no thread, and run its page
  // again on a fresh answer once `ticket` is woken or `until` has come.
  // Only for a parkable request whose page has changed nothing it would
  // not change again; the page ends here (end-page).
  struct Parked {
    std::shared_ptr<WaitTicket> ticket;
    WaitTicket::Clock::time_point until;
  };
  [[noreturn]] void park(std::shared_ptr<WaitTicket> ticket, WaitTicket::Clock::time_point until);
  const std::optional<Parked>& parked() const { return parked_; }

  // Read back by the host and the tests.
  int status() const { return status_; }
  const std::string& reason() const { return reason_; }  // "" for the usual phrase
  const std::string& body() const { return body_; }
  std::string contentType() const;  // with "; charset=utf-8" for text types
  void appendContentType(std::string& out) const;  // the same, header-safe, onto out
  const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
  const std::vector<Cookie>& cookies() const { return cookies_; }
  std::optional<std::string> redirectTarget() const { return location_; }
  std::optional<int> expiresMinutes() const { return expires_; }
  std::optional<Date> expiresAbsolute() const { return expiresAbs_; }
  std::string cacheControl() const { return cacheControl_; }
  const std::string& cacheControlText() const { return cacheControl_; }

 private:
  int status_ = 200;
  std::string reason_;
  std::string body_;
  std::string contentType_ = "text/html";
  std::string charset_ = "utf-8";
  std::string cacheControl_;
  bool buffer_ = true;
  std::optional<std::string> location_;
  std::optional<int> expires_;
  std::optional<Date> expiresAbs_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::vector<Cookie> cookies_;
  ResponseSink* sink_ = nullptr;
  std::size_t streamAt_ = 0;  // 0: not streaming
  bool streamed_ = false;
  std::optional<Parked> parked_;
};

// One user's session. The host runs the requests of one session one at a
// time, so a page works on its session alone; the store's own lock guards
// the fields the sweeper reads.
class Session {
 public:
  explicit Session(std::string id);
  Value get(std::string_view key) const;
  Value operator[](std::string_view key) const { return get(key); }
  void set(std::string_view key, Value v);
  void remove(std::string_view key);
  std::vector<std::string> keys() const;
  int timeout() const;  // minutes
  void setTimeout(int minutes);
  std::string sessionId() const;
  void abandon();
  bool abandoned() const;
  // A login asks for a new id; the host issues it after the page, keys kept.
  void renewId();
  bool wantsNewId() const;
  // Whether a page has set a key (the host holds a new session only then).
  bool written() const;
  // Used by the store.
  void setId(std::string id);
  void touch(std::chrono::steady_clock::time_point now);
  std::chrono::steady_clock::time_point lastUsed() const;

 private:
  mutable std::mutex m_;
  std::string id_;
  std::map<std::string, Value, ILess> values_;
  int timeoutMinutes_ = 20;
  bool abandoned_ = false;
  bool renew_ = false;
  bool written_ = false;
  std::chrono::steady_clock::time_point lastUsed_;
};

// Process-wide values. get() returns a copy; set() is safe from any thread.
// lock() is the page's Application.Lock: held until the returned lock goes.
class Application {
 public:
  Value get(std::string_view key) const;
  Value operator[](std::string_view key) const { return get(key); }
  void set(std::string_view key, Value v);
  [[nodiscard]] std::unique_lock<std::recursive_mutex> lock();

 private:
  mutable std::shared_mutex dataMutex_;
  std::recursive_mutex pageLock_;
  std::map<std::string, Value, ILess> values_;
};

class Server {
 public:
  // webRoot: the physical folder of the web part; pageFolder: the page's
  // virtual folder ("/helpdesk"); uploadRoot: the folder the virtual
  // /file stands for (empty: file/ under the web root).
  Server(std::filesystem::path webRoot, std::string pageFolder,
         std::filesystem::path uploadRoot = {});
  // MapPath: a path relative to the page's folder ("../file/x.doc") or to
  // the root ("/file"); what lies under /file maps into the upload folder.
  // Throws VbError when it leaves the web root.
  std::string mapPath(std::string_view path) const;
  // The same path as spelled, without the letter-case look-ups: no call of
  // the file system is made.
  std::string mapPathAsSpelled(std::string_view path) const;
  std::string htmlEncode(const Value& v) const;
  std::string urlEncode(const Value& v) const;
  void setScriptTimeout(int seconds) { scriptTimeout_ = seconds; }
  int scriptTimeout() const { return scriptTimeout_; }
  const std::filesystem::path& webRoot() const { return webRoot_; }
  const std::filesystem::path& uploadRoot() const { return uploadRoot_; }

 private:
  std::filesystem::path webRoot_;
  std::filesystem::path uploadRoot_;
  std::string pageFolder_;
  int scriptTimeout_ = 90;
  // The root a path maps under and its parts below it.
  std::pair<const std::filesystem::path*, std::vector<std::string_view>> mapped(std::string_view path) const;
};

}  // namespace lumora
