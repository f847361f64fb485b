// The server objects a page sees: reading the request, building the
// response, session and application values, and the Server helpers.
#include "platform/http/server_objects.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "platform/http/http_util.h"
#include "platform/value/whole.h"

namespace lumora {
namespace {

using http::detail::percentDecode;
using http::detail::trimBlanks;

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

// The media type without its parameters, e.g. "multipart/form-data".
std::string_view mediaType(std::string_view contentType) {
  // Without a ';' find() gives npos and substr() keeps the whole text, so a bare "text/html"
  // passes as it is.
  return trimBlanks(contentType.substr(0, contentType.find(';')));
}

constexpr char kHex[] = "0123456789ABCDEF";

// The unsigned type matters: both halves index kHex, and a signed char above 0x7F would index
// below it. Byte 0xE9 becomes "%E9".
void appendPercent(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

// Whether the header name, upper-cased with '-' as '_', is `var`.
bool headerIsVariable(std::string_view header, std::string_view var) {
  // The mapping is one character for one, so names of different lengths can never match.
  // "User-Agent" matches "USER_AGENT".
  if (header.size() != var.size()) return false;
  for (std::size_t i = 0; i < header.size(); ++i) {
    char h = header[i] == '-' ? '_' : header[i];
    char v = var[i];
    if (h >= 'a' && h <= 'z') h = char(h - 32);
    if (v >= 'a' && v <= 'z') v = char(v - 32);
    if (h != v) return false;
  }
  return true;
}

// Cookie header: "a=1; b=2". Values are percent-decoded as the original
// server did.
Params parseCookies(std::string_view s) {
  Params out;
  while (!s.empty()) {
    const auto semi = s.find(';');
    // Blanks are trimmed before decoding, here and below, so a blank that was sent percent-encoded
    // stays part of the name or value.
    std::string_view part = trimBlanks(s.substr(0, semi));
    s = semi == std::string_view::npos ? std::string_view{} : s.substr(semi + 1);
    if (part.empty()) continue;
    const auto eq = part.find('=');
    std::string_view name = trimBlanks(part.substr(0, eq));
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : trimBlanks(part.substr(eq + 1));
    // A part such as "=x" has no name and is dropped, while "x" without '=' is kept with an empty
    // value.
    if (name.empty()) continue;
    out.add(percentDecode(name, true), percentDecode(value, true));
  }
  return out;
}

[[noreturn]] void failMapPath() {
  throw VbError(5, "Server.MapPath: invalid path");
}

}  // namespace

// ---- Probes ----

namespace {
// One probe for each thread: it sees only the keys read on the thread that set it, and needs no
// lock.
thread_local RequestProbe* tProbe = nullptr;
}  // namespace

// Returns the probe that was set before, so that a caller can put it back and probes can nest. The
// pointer is only borrowed: the probe must live until another one, or null, is set on the same
// thread.
RequestProbe* setRequestProbe(RequestProbe* probe) {
  RequestProbe* before = tProbe;
  tProbe = probe;
  return before;
}

// The callers tell of a read before they look the key up, so a key that is absent is told of too.
void noteKeyRead(KeySource source, std::string_view name) {
  if (tProbe) tProbe->keyRead(source, name);
}

// ---- Params and URL text ----

void Params::add(std::string name, std::string value) {
  items_.emplace_back(std::move(name), std::move(value));
}

// The pointer leads into items_ and is good only while the list is unchanged. Null means the name
// is absent, which is not the same as present with an empty value.
const std::string* Params::findFirst(std::string_view name) const {
  for (const auto& item : items_)
    if (iequals(item.first, name)) return &item.second;
  return nullptr;
}

Value Params::operator[](std::string_view name) const {
  noteKeyRead(source_, name);
  return lookup(name);
}

// Reads without telling the probe, so that callers that have noted the read themselves, or want
// none noted, can use it. Values of the same name are joined in their order: "a=1&A=2" gives "1,
// 2". An absent name gives an empty Value, not an empty text.
Value Params::lookup(std::string_view name) const {
  const std::string* first = nullptr;
  std::string joined;
  bool many = false;
  for (const auto& [n, v] : items_) {
    if (!iequals(n, name)) continue;
    if (!first) {
      first = &v;
      continue;
    }
    // A flag rather than a test for empty text, since the first value may itself be empty:
    // "a=&a=2" must give ", 2".
    if (!many) {
      joined = *first;
      many = true;
    }
    joined += ", ";
    joined += v;
  }
  if (!first) return Value();
  return many ? Value(std::move(joined)) : Value(*first);
}

bool Params::has(std::string_view name) const {
  noteKeyRead(source_, name);
  return findFirst(name) != nullptr;
}

std::vector<std::string> Params::all(std::string_view name) const {
  noteKeyRead(source_, name);
  std::vector<std::string> out;
  for (const auto& [n, v] : items_)
    if (iequals(n, name)) out.push_back(v);
  return out;
}

std::string urlDecode(std::string_view s) { return percentDecode(s, true); }

// The text is split before it is decoded, so an encoded '&' or '=' stays inside its name or value.
// Only the first '=' of a piece divides it: "a=1&&b&c=2=3" gives a="1", b="" and c="2=3", the
// empty piece being skipped.
Params parseQuery(std::string_view s) {
  Params out;
  while (!s.empty()) {
    const auto amp = s.find('&');
    std::string_view part = s.substr(0, amp);
    s = amp == std::string_view::npos ? std::string_view{} : s.substr(amp + 1);
    if (part.empty()) continue;
    const auto eq = part.find('=');
    if (eq == std::string_view::npos) {
      out.add(urlDecode(part), std::string());
    } else {
      out.add(urlDecode(part.substr(0, eq)), urlDecode(part.substr(eq + 1)));
    }
  }
  return out;
}

// Works byte by byte, so a UTF-8 character of two bytes becomes two escapes: "a b/é" gives
// "a+b%2F%C3%A9". The text must not be encoded yet, as '%' itself is escaped.
std::string urlEncode(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 2);
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      appendPercent(out, c);
    }
  }
  return out;
}

// ---- Request ----

Request::Request(Init init)
    : method_(std::move(init.method)),
      path_(percentDecode(init.path, false)),
      rawQuery_(std::move(init.rawQuery)),
      body_(std::make_shared<const std::string>(std::move(init.body))),
      remoteAddr_(std::move(init.remoteAddr)),
      serverName_(std::move(init.serverName)),
      serverPort_(init.serverPort),
      parkable_(init.parkable),
      clientGone_(std::move(init.clientGone)) {
  // The headers come first: the form and the cookies below are found through them.
  for (auto& [name, value] : init.headers) headers_.add(std::move(name), std::move(value));
  query_ = parseQuery(rawQuery_);
  // The source is set after the assignment, which replaces the whole object.
  query_.setSource(KeySource::Query);
  // Multipart bodies are the upload reader's; only a url-encoded body is a form.
  if (iequals(mediaType(header("Content-Type")), "application/x-www-form-urlencoded"))
    form_ = parseQuery(*body_);
  form_.setSource(KeySource::Form);
  cookies_.setSource(KeySource::Cookie);
  for (const auto& [name, value] : headers_.items())
    if (iequals(name, "Cookie")) {
      // Parsed aside and then added, so that several Cookie headers add up instead of the last one
      // replacing the others.
      const Params parsed = parseCookies(value);
      for (const auto& [n, v] : parsed.items()) cookies_.add(n, v);
    }
}

// The first of query, form and cookies that holds the name decides alone; values are not merged
// across them. With "?id=1" and a form id=2 the answer is "1", and "?id=" answers an empty text
// without looking further. Server variables come last, and an empty one counts as absent. The
// probe is told once, as Any, because findFirst() and lookup() tell it nothing.
Value Request::operator[](std::string_view name) const {
  noteKeyRead(KeySource::Any, name);
  for (const Params* p : {&query_, &form_, &cookies_}) {
    if (p->findFirst(name)) return p->lookup(name);
  }
  std::string var = serverVariable(name);
  if (var.empty()) return Value();
  return Value(std::move(var));
}

// Reads through operator[], with the same order of places and the same note to the probe. A name
// sent twice reaches whole::read as one joined text, such as "3, 4".
std::optional<long long> Request::number(std::string_view name, const whole::Rules& rules) const {
  // Tabs count as blanks here, as around every other request value.
  return whole::read(trimBlanks((*this)[name].toText()), rules);
}

// A header sent several times comes back joined with ", ". Reading a header is not told to the
// probe.
std::string Request::header(std::string_view name) const { return headers_.lookup(name).toText(); }

std::string Request::serverVariable(std::string_view name) const {
  if (iequals(name, "REMOTE_ADDR") || iequals(name, "REMOTE_HOST")) return remoteAddr_;
  if (iequals(name, "SERVER_NAME")) return serverName_;
  if (iequals(name, "SERVER_PORT")) return std::to_string(serverPort_);
  if (iequals(name, "URL") || iequals(name, "PATH_INFO") || iequals(name, "SCRIPT_NAME"))
    return path_;
  if (iequals(name, "QUERY_STRING")) return rawQuery_;
  if (iequals(name, "REQUEST_METHOD")) return method_;
  if (iequals(name, "CONTENT_TYPE")) return header("Content-Type");
  // The length the client declared goes before the size of the body held; the size answers only
  // when the header is missing or empty.
  if (iequals(name, "CONTENT_LENGTH")) {
    std::string n = header("Content-Length");
    return n.empty() ? std::to_string(body_->size()) : n;
  }
  // "HTTP_USER_AGENT" is looked for among the headers as "USER_AGENT". A bare "HTTP_" names no
  // header and falls through to the empty answer.
  if (startsWithNoCase(name, "HTTP_") && name.size() > 5) {
    const std::string_view wanted = name.substr(5);
    std::string out;
    for (const auto& [n, v] : headers_.items()) {
      if (!headerIsVariable(n, wanted)) continue;
      if (!out.empty()) out += ", ";
      out += v;
    }
    return out;
  }
  return {};
}

std::string Request::binaryRead(std::size_t count) {
  // readPos_ never passes the end of the body, so the subtraction cannot wrap. With 10 bytes, 8 of
  // them read, a call for 5 returns the last 2, and later calls return an empty string.
  const std::size_t n = std::min(count, body_->size() - readPos_);
  std::string out = body_->substr(readPos_, n);
  readPos_ += n;
  return out;
}

// ---- Response ----

// Most pages write a few kilobytes in many small pieces: one allocation up
// front (kBodyReserve) instead of a dozen as the text grows.

void Response::write(std::string_view text) {
  if (body_.capacity() < kBodyReserve) body_.reserve(kBodyReserve);
  body_.append(text);
  // streamAt_ is 0 while the answer is collected whole. The bound is tested after the append, so a
  // piece may exceed it: at 1000, with 990 bytes waiting, a write of 20 sends 1010 at once.
  if (streamAt_ && body_.size() >= streamAt_) flush();
}

void Response::binaryWrite(std::string_view bytes) {
  if (body_.capacity() < kBodyReserve) body_.reserve(std::max(kBodyReserve, bytes.size()));
  body_.append(bytes);
  if (streamAt_ && body_.size() >= streamAt_) flush();
}

void Response::binaryWrite(std::string&& bytes) {
  // The buffer can be taken over without a copy only when nothing stands before it. While
  // streaming, the bytes must go through the other overload, which tests the bound and flushes.
  if (!body_.empty() || streamAt_) return binaryWrite(std::string_view(bytes));
  body_ = std::move(bytes);
}

// Turns streaming on, and does nothing when there is no sink. A bound of 0 is raised to 1, because
// 0 in streamAt_ means off. What the page has already written is sent at once if it reaches the
// bound.
void Response::streamPast(std::size_t bytes) {
  if (!sink_) return;
  streamAt_ = std::max<std::size_t>(bytes, 1);
  // Room for one piece and what the write that fills it adds.
  body_.reserve(streamAt_ + kBodyReserve);
  if (body_.size() >= streamAt_) flush();
}

void Response::flush() {
  // Unless streaming is on, a flush leaves the text in body_, where it goes on collecting.
  if (!sink_ || !streamAt_) return;
  // Set before the send, so that even if send() throws, redirect() and park() treat the answer as
  // begun.
  streamed_ = true;
  sink_->send(*this, body_);
  body_.clear();
  if (body_.capacity() < streamAt_) body_.reserve(streamAt_ + kBodyReserve);
}

void Response::redirect(std::string_view url) {
  // Bytes that cannot stand in a header line are percent-encoded; what is
  // already encoded passes as it is.
  std::string location;
  location.reserve(url.size());
  for (const char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    // Blanks, control bytes and everything from 0x7F up are escaped: a line break becomes "%0D%0A"
    // and cannot end the header line. '%' passes, so "%20" is not encoded twice.
    if (c <= 0x20 || c >= 0x7F)
      appendPercent(location, c);
    else
      location += ch;
  }
  // The head went out with the first piece: too late for a redirect.
  if (streamed_) throw std::logic_error("redirect after the answer began");
  location_ = std::move(location);
  status_ = 302;
  reason_ = "Object moved";
  body_.clear();
  // Never returns: EndPage unwinds the page, so nothing after the call runs. The status and
  // location must therefore be set before it.
  throw EndPage{};
}

// Like redirect(), this leaves only by an exception: EndPage once the ticket and its deadline are
// stored in parked_, or logic_error, with nothing stored, if a piece has already been sent.
void Response::park(std::shared_ptr<WaitTicket> ticket, WaitTicket::Clock::time_point until) {
  if (streamed_) throw std::logic_error("a park after the answer began");
  parked_ = Parked{std::move(ticket), until};
  throw EndPage{};
}

// ---- WaitTicket ----

void WaitTicket::wake() {
  // The callback is taken out under the lock but run after it is released, so it may use this
  // ticket without locking m_ twice. Only the first wake() does anything, so a stored callback
  // runs at most once.
  std::function<void()> then;
  {
    std::lock_guard lock(m_);
    if (woken_) return;
    woken_ = true;
    then = std::move(then_);
  }
  cv_.notify_all();
  if (then) then();
}

bool WaitTicket::woken() const {
  std::lock_guard lock(m_);
  return woken_;
}

bool WaitTicket::waitUntil(Clock::time_point until) {
  std::unique_lock lock(m_);
  // The predicate covers both a wake that came before the wait and a spurious one. The result is
  // false only when the time ran out with the ticket still not woken.
  return cv_.wait_until(lock, until, [this] { return woken_; });
}

// Checking and storing happen under one lock, so a wake() on another thread cannot slip between
// them unseen. If the ticket is already woken, the callback runs here, on the caller's thread;
// otherwise it runs on the thread that calls wake(). One callback is held: a later call replaces
// an earlier one.
void WaitTicket::whenWoken(std::function<void()> then) {
  {
    std::lock_guard lock(m_);
    if (!woken_) {
      then_ = std::move(then);
      return;
    }
  }
  then();
}

void WaitTicket::drop() {
  // Declared before the lock so that it is destroyed after it: whatever the callback holds is
  // released with m_ free, and a destructor there may use the ticket.
  std::function<void()> gone;
  std::lock_guard lock(m_);
  gone = std::move(then_);
}

// A relative and an absolute expiry exclude each other; each setter clears the other's value, so
// the last call counts.
void Response::setExpires(int minutes) {
  expires_ = minutes;
  expiresAbs_.reset();
}

void Response::setExpiresAbsolute(const Date& d) {
  expiresAbs_ = d;
  expires_.reset();
}

void Response::setContentType(std::string type) { contentType_ = std::move(type); }

void Response::setCharset(std::string charset) { charset_ = std::move(charset); }

// Drops only what still waits in body_; pieces already flushed cannot be called back. Headers,
// cookies and status stay.
void Response::clear() { body_.clear(); }

void Response::setCacheControl(std::string value) { cacheControl_ = std::move(value); }

// Adds without looking for the same name, so a header set twice is kept twice.
void Response::addHeader(std::string name, std::string value) {
  headers_.emplace_back(std::move(name), std::move(value));
}

// A cookie of the same name, in whatever letter case, is replaced whole, attributes included, and
// keeps its place in the list.
void Response::setCookie(Cookie c) {
  for (auto& existing : cookies_) {
    if (iequals(existing.name, c.name)) {
      existing = std::move(c);
      return;
    }
  }
  cookies_.push_back(std::move(c));
}

void Response::setStatus(int code, std::string reason) {
  status_ = code;
  reason_ = std::move(reason);
}

// The charset is added only to text types that do not name one: "text/html" with "utf-8" gives
// "text/html; charset=utf-8", while "image/gif" stays as it is.
std::string Response::contentType() const {
  const bool text = startsWithNoCase(contentType_, "text/");
  if (!text || charset_.empty() || contentType_.find("charset=") != std::string::npos)
    return contentType_;
  return contentType_ + "; charset=" + charset_;
}

// Follows the same rule as contentType() but appends straight to the caller's text; a change to
// the rule belongs in both.
void Response::appendContentType(std::string& out) const {
  // Line breaks would start a header of their own.
  auto append = [&out](std::string_view v) {
    for (const char c : v)
      if (c != '\r' && c != '\n' && c != '\0') out += c;
  };
  append(contentType_);
  const bool text = startsWithNoCase(contentType_, "text/");
  if (!text || charset_.empty() || contentType_.find("charset=") != std::string::npos) return;
  out += "; charset=";
  append(charset_);
}

// ---- Session ----

Session::Session(std::string id) : id_(std::move(id)), lastUsed_(std::chrono::steady_clock::now()) {}

// The value is copied while the lock is held, so the caller's copy does not depend on what another
// thread sets or removes later.
Value Session::get(std::string_view key) const {
  std::lock_guard lock(m_);
  const auto it = values_.find(key);
  return it == values_.end() ? Value() : it->second;
}

void Session::set(std::string_view key, Value v) {
  std::lock_guard lock(m_);
  // Marks that something was stored, even if the value is the same as before. Nothing here resets
  // it, and remove() does not set it.
  written_ = true;
  const auto it = values_.find(key);
  if (it != values_.end())
    it->second = std::move(v);
  else
    values_.emplace(std::string(key), std::move(v));
}

void Session::remove(std::string_view key) {
  std::lock_guard lock(m_);
  const auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

std::vector<std::string> Session::keys() const {
  std::lock_guard lock(m_);
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& kv : values_) out.push_back(kv.first);
  return out;
}

int Session::timeout() const {
  std::lock_guard lock(m_);
  return timeoutMinutes_;
}

void Session::setTimeout(int minutes) {
  std::lock_guard lock(m_);
  // A session lasts at least one minute: 0 and negative values become 1.
  timeoutMinutes_ = minutes < 1 ? 1 : minutes;
}

std::string Session::sessionId() const {
  std::lock_guard lock(m_);
  return id_;
}

// Only raises a mark. The values stay readable and writable until the session's owner acts on
// abandoned().
void Session::abandon() {
  std::lock_guard lock(m_);
  abandoned_ = true;
}

bool Session::abandoned() const {
  std::lock_guard lock(m_);
  return abandoned_;
}

// Only asks for a new id: sessionId() keeps giving the old one until setId() stores the new one
// and clears the request.
void Session::renewId() {
  std::lock_guard lock(m_);
  renew_ = true;
}

bool Session::written() const {
  std::lock_guard lock(m_);
  return written_;
}

bool Session::wantsNewId() const {
  std::lock_guard lock(m_);
  return renew_;
}

void Session::setId(std::string id) {
  std::lock_guard lock(m_);
  id_ = std::move(id);
  renew_ = false;
}

void Session::touch(std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(m_);
  lastUsed_ = now;
}

std::chrono::steady_clock::time_point Session::lastUsed() const {
  std::lock_guard lock(m_);
  return lastUsed_;
}

// ---- Application ----

Value Application::get(std::string_view key) const {
  // Readers share the lock and only set() excludes them, for the length of one access. A read
  // followed by a write that depends on it needs lock() around both.
  std::shared_lock lock(dataMutex_);
  const auto it = values_.find(key);
  return it == values_.end() ? Value() : it->second;
}

void Application::set(std::string_view key, Value v) {
  std::unique_lock lock(dataMutex_);
  const auto it = values_.find(key);
  if (it != values_.end())
    it->second = std::move(v);
  else
    values_.emplace(std::string(key), std::move(v));
}

// This lock is separate from dataMutex_: get() and set() do not take it, so it holds back only
// those who also call lock(). Being recursive, it can be taken again by the thread that has it. It
// is released when the returned object is destroyed, which must happen on the thread that took it.
std::unique_lock<std::recursive_mutex> Application::lock() {
  return std::unique_lock<std::recursive_mutex>(pageLock_);
}

// ---- Server ----

Server::Server(std::filesystem::path webRoot, std::string pageFolder, std::filesystem::path uploadRoot)
    : webRoot_(std::move(webRoot)),
      uploadRoot_(uploadRoot.empty() ? webRoot_ / "file" : std::move(uploadRoot)),
      pageFolder_(std::move(pageFolder)) {}

// Resolves a path to a root and the names below it, without touching the disk. From page folder
// "shop/admin", "../img/a.gif" gives the web root with shop, img, a.gif. The names are views into
// `path` and pageFolder_, and the root points to a member, so the result must not outlive either.
std::pair<const std::filesystem::path*, std::vector<std::string_view>> Server::mapped(std::string_view path) const {
  const bool fromRoot = !path.empty() && (path.front() == '/' || path.front() == '\\');
  std::vector<std::string_view> parts;
  if (!fromRoot) {
    for (const auto part : http::detail::splitPath(pageFolder_, false)) {
      if (part.empty()) continue;
      if (part == "." || part == "..") failMapPath();
      parts.push_back(part);
    }
  }
  const auto given = http::detail::splitPath(path, true);
  // A path from the root splits into an empty first part before its slash, which is stepped over.
  std::size_t begin = fromRoot ? 1 : 0;
  std::size_t end = given.size();
  if (end > begin && given[end - 1].empty()) --end;  // "../file/" names the folder
  // "." and ".." only lead the path, to climb from the page's folder; after
  // the first name they would only hide where the path goes.
  bool named = false;
  for (std::size_t i = begin; i < end; ++i) {
    const std::string_view part = given[i];
    // An empty part in the middle ("a//b") is refused. So is a NUL, at which the system's calls
    // would end the path early.
    if (part.empty() || part.find('\0') != std::string_view::npos) failMapPath();
    if (part == "." || part == "..") {
      if (named) failMapPath();
      if (part == "..") {
        // Climbing above the top is an error rather than staying there: from page folder "shop",
        // "../../x" fails at the second "..".
        if (parts.empty()) failMapPath();
        parts.pop_back();
      }
      continue;
    }
    named = true;
    parts.push_back(part);
  }
  // The virtual /file is the upload folder, wherever the installation keeps it.
  if (!parts.empty() && iequals(parts.front(), "file")) {
    // Looked at only after the dots are resolved, so "../file/a.pdf" from page folder "shop" leads
    // here just as "/file/a.pdf" does. The name is taken off because uploadRoot_ already stands
    // for it.
    parts.erase(parts.begin());
    return {&uploadRoot_, std::move(parts)};
  }
  return {&webRoot_, std::move(parts)};
}

std::string Server::mapPath(std::string_view path) const {
  const auto [root, parts] = mapped(path);
  return http::detail::matchCaseless(*root, parts).string();
}

// Joins the names as given, without matchCaseless(). They hold no "." or "..", so the result stays
// below the chosen root as far as its spelling goes.
std::string Server::mapPathAsSpelled(std::string_view path) const {
  const auto [root, parts] = mapped(path);
  std::filesystem::path out = *root;
  for (const std::string_view part : parts) out /= part;
  return out.string();
}

// Gives one text for all addresses of an IPv6 network: "2001:db8:1:2:3::9%eth0" with 64 bits
// becomes "2001:db8:1:2::/64". An IPv4 address, or a text that does not parse, comes back
// unchanged and without a suffix.
std::string clientNetwork(std::string_view address, int ipv6Bits) {
  assert((ipv6Bits == 64 || ipv6Bits == 48) && "networks end at a whole byte");
  const std::string text(address.substr(0, address.find('%')));  // no zone
  in6_addr a{};
  if (text.find(':') == std::string::npos || inet_pton(AF_INET6, text.c_str(), &a) != 1) return std::string(address);
  // Clears the bytes after the prefix: 8 to 15 for 64 bits, 6 to 15 for 48. This works on whole
  // bytes only, hence the assert above.
  std::fill(a.s6_addr + ipv6Bits / 8, a.s6_addr + 16, 0);
  char out[INET6_ADDRSTRLEN] = {};
  inet_ntop(AF_INET6, &a, out, sizeof out);
  return std::string(out) + "/" + std::to_string(ipv6Bits);
}

// Each character is looked at once, so the '&' of an escape written here is not escaped again;
// text that was already encoded is encoded a second time. Single quotes pass unchanged, so an
// attribute holding the result needs double quotes.
std::string htmlEncode(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The lumora:: is needed here and below: inside the class the bare name would find the member
// itself instead of the free function.
std::string Server::htmlEncode(const Value& v) const { return lumora::htmlEncode(v.toText()); }

std::string Server::urlEncode(const Value& v) const { return lumora::urlEncode(v.toText()); }

}  // namespace lumora
