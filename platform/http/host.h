// The HTTP host: Boost.Beast over Asio, keep-alive, a worker pool that runs
// pages, static files from the web folder, and the session store. The page
// side is given as a PageHandler, so the host knows nothing of pages.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <string_view>

#include "platform/http/public_files.h"
#include "platform/http/server_objects.h"

namespace lumora::http {

struct HostOptions {
  std::string address = "127.0.0.1";
  unsigned short port = 8080;     // 0: any free port (see HttpHost::port)
  int ioThreads = 4;              // socket threads (pages may run on them: see pagesAreQuick)
  // Page threads; 0: one per core, at most 8 (more wake more threads than
  // they add work done when pages are short).
  int workerThreads = 0;
  std::size_t maxBodyBytes = 110u * 1024 * 1024;  // larger bodies get 413
  std::filesystem::path webRoot;  // static files and MapPath root
  // Folders whose files are served as the web root's own when the web root
  // has no file of the address: the pictures and page-folder files the
  // build draws.
  std::vector<std::filesystem::path> staticRoots;
  // The upload folder, served at /file/; empty: file/ under the web root.
  std::filesystem::path uploadRoot;
  // The start judges the upload folder on a helper of its own: until it
  // tells where the folder really lies (HttpHost::uploadFolderJudged), the
  // host takes it by its path and makes no call there.
  bool uploadRootJudgedLater = false;
  // The installation's private places, which no address answers wherever
  // they lie: its data folder, registry store, embedded-database folder
  // and system folder.
  std::vector<std::filesystem::path> privateFolders;
  // More of them as the store records them now, with the files no address
  // answers (the archives and their partial files): read at the start and
  // again whenever the file "registry" or "archives" of `placesFolder`
  // (the registry store) is replaced.
  std::function<PrivatePlaces()> privatePlaces;
  std::filesystem::path placesFolder;
  // Whether the session (null: the request has none) may fetch the stored
  // file, named by its path under the upload folder ("a/b.doc"); unset, no
  // one may. Runs on a page thread, since it may read the database. A file
  // it refuses answers 404, as one that is not there.
  std::function<bool(const Session* session, std::string_view storedName)> mayFetchUpload;
  // Whether the guard answers now without waiting on another server (it
  // reads the embedded database): then it runs on the connection's own
  // thread, which saves the hand-off to a page thread and back.
  std::function<bool()> uploadGuardIsQuick;
  // Whether pages answer now without waiting on another server (the
  // embedded database): then the page of a session with nothing else
  // running runs on its connection's socket thread, which saves the hand-off
  // to a page thread and back. Asked for every page: keep it cheap. Unset:
  // pages run on the page threads.
  std::function<bool()> pagesAreQuick;
  // Run when the extra threads of a storm have ended, before the freed
  // memory goes back to the system: caches the storm grew can shrink here.
  std::function<void()> afterStorm;
  std::string cookieName = "LumoraSession";
  // The site's address as the public reaches it ("https://oa.example.com/"):
  // a request whose Origin is its origin is the site's own, as is one of
  // the Host it was sent to (http::isOwnOrigin). Empty: the Host alone.
  std::string siteURL;
  // A path prefix the site also answers under ("/quellin/": the page or
  // file at /quellin/x is the one at /x), matched in any letter case; empty
  // for none.
  std::string sitePrefix;
  std::chrono::seconds sweepEvery{60};
  // Balancers in front of the host (their addresses): a request from one of
  // them is from the client its X-Real-IP (else the last entry of its
  // X-Forwarded-For) names, so per-address counts (login failures) see the
  // users and not the balancer.
  std::vector<std::string> trustedProxies;
  // When set, a balancer's request is believed only with this value in its
  // kProxySecretHeader: other local users can reach the balancer's address
  // too. Pages never see the header.
  std::string proxySecret;
  // Connections one client address may hold at once (a balancer's are not
  // counted); further ones are closed as they come, so that one client
  // cannot take the descriptors every other needs. 0: no bound.
  std::size_t connectionsPerAddress = 1000;
  // Client connections held at once; 0: the open-file limit less
  // descriptorReserve (at most half of it), kept for database sockets,
  // files and logs. At the bound the connections quiet longest among those
  // waiting on their client (a head, a body, idle between requests) are
  // shed; one whose page runs or that writes an answer never is.
  std::size_t maxConnections = 0;
  std::size_t descriptorReserve = 2048;
  // A request head must be whole this long after its first byte, however
  // it trickles in.
  std::chrono::seconds headDeadline{10};
  // A request body must bring at least bodyMinBytes in any bodyWindow (once
  // it has run that long), else it gets 408 and the connection closes: a
  // byte now and then would keep the idle limit from ever running out.
  // 0: no least rate.
  std::size_t bodyMinBytes = 3000;
  std::chrono::milliseconds bodyWindow{30000};
};

// The header a balancer names itself by (HostOptions::proxySecret).
inline constexpr std::string_view kProxySecretHeader = "X-Lumora-Proxy-Secret";
// The client address of a balancer's request whose X-Real-IP or
// X-Forwarded-For is no address.
inline constexpr std::string_view kUnknownClient = "unknown";

// What the host asks of the page side.
class PageHandler {
 public:
  virtual ~PageHandler() = default;
  // Whether the address (any letter case) is a page.
  virtual bool isPage(std::string_view path) const = 0;
  // Whether the page exists to stream a picture or media, and so may be
  // loaded as an image/media element (the Sec-Fetch-Dest guard).
  virtual bool servesMedia(std::string_view path) const = 0;
  // Whether the page answers script for <script src> of this site's own
  // pages (the guard lets such a load through from the same origin only).
  virtual bool servesScript(std::string_view path) const { return false; }
  // Whether the page signs in or files a reset and answers another
  // origin's post with its own refusal; every other page's is refused
  // before it runs.
  virtual bool answersOtherOrigins(std::string_view path) const { return false; }
  // Runs the page; never throws (the runner reports failures itself).
  virtual void run(Request& request, Response& response, Session& session) = 0;
};

// Sessions by id; idle ones (past their own timeout) are evicted. A request
// without a known id gets a visitor session that the store holds only once
// a page has written into it, so cookie-less requests leave nothing behind;
// of the held sessions nobody signed in to (no new id issued), at most
// visitorLimit stay, the oldest dropped first.
class SessionStore {
 public:
  static constexpr std::size_t kDefaultVisitorLimit = 5000;
  explicit SessionStore(std::size_t visitorLimit = kDefaultVisitorLimit);
  ~SessionStore();
  // The session of the id, or null when the store does not hold it.
  std::shared_ptr<Session> find(std::string_view id);
  // A new session with a fresh random id, not held yet (see keep).
  std::shared_ptr<Session> visitor();
  // Holds a session from visitor() (a page wrote into it).
  void keep(const std::shared_ptr<Session>& s);
  // Gives the session a new id, keys kept, and holds it as signed in
  // (after a login); a visitor's session is held from here on.
  void renew(const std::shared_ptr<Session>& s);
  void remove(std::string_view id);
  // Evicts sessions idle longer than their timeout; returns how many.
  std::size_t sweep(std::chrono::steady_clock::time_point now);
  // The session key of the identity of the database a session signed in
  // on. From serveDatabase on, a session that records another identity is
  // ended at its next request, as a timeout ends it (none: no judgement).
  static constexpr std::string_view kDatabaseKey = "SignInDatabase";
  void serveDatabase(std::string identity);
  // Whether the session was signed in on another database than the one
  // served (either none: no judgement).
  static bool ofAnotherDatabase(const Session& session, std::string_view served);
  std::size_t size() const;
  // How many of them are visitors' (nobody signed in).
  std::size_t visitors() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// An address path as the host reads it, once, before anything is decided:
// each part between the "/" of the path as sent is percent-decoded once.
// Every reader (the site prefix, the upload folder, the pages, the static
// files, the listings of the pictures records show) judges this one form.
struct DecodedPath {
  std::string text;  // "/" and the decoded parts, each after a "/"
};
// The reading of a path as sent (from its "/", no query); none when it does
// not start with "/" or a part's decoding holds "/", "\" or NUL (such an
// address is no file's and no page's: 404).
std::optional<DecodedPath> decodePath(std::string_view rawPath);

// Static-file lookup: the decoded path matched in any letter case under the
// web root; a folder gives its default.htm. Empty when not found or when
// the path would leave the root (empty, "." or ".." parts). A path as sent
// is read by decodePath first.
std::filesystem::path resolveStatic(const std::filesystem::path& webRoot, const DecodedPath& path);
std::filesystem::path resolveStatic(const std::filesystem::path& webRoot, std::string_view rawPath);
// As resolveStatic, in each root in turn: the first that has the address.
std::filesystem::path resolveStatic(const std::vector<std::filesystem::path>& roots, const DecodedPath& path);
std::filesystem::path resolveStatic(const std::vector<std::filesystem::path>& roots, std::string_view rawPath);
// Whether the address is the upload folder's: its first part is "file" in
// any letter case. No other reader answers such an address.
bool inUploadFolder(const DecodedPath& path);
// The upload folder's reading of an address: the parts after "file" are
// the stored path ("/"-separated). None when the path is not the folder's,
// ends in "/" or a part of the rest is empty, "." or "..". The host
// serves the stored file of this reading, and the listings of the pictures
// records show read addresses by it (a path as sent read by decodePath
// first), so both take an address for the same file.
std::optional<std::string> uploadStoredPath(const DecodedPath& path);
std::optional<std::string> uploadStoredPath(std::string_view rawPath);
// The file of a stored path under the upload folder as the host finds it:
// the exact spelling, else the one that matches it in letter case; empty
// when there is none. Its calls are counted in the folders they wait in;
// `mayBeSlow` when the folder's changes may go untold (folder_calls.h).
std::filesystem::path resolveUpload(const std::filesystem::path& uploads, std::string_view storedPath,
                                    bool mayBeSlow = false);
// The MIME type by extension.
std::string mimeTypeFor(const std::filesystem::path& file);

// How many page threads at most stand aside in slow work (SlowWork) beside
// the pool's own; beyond them such waits hold page threads again.
inline constexpr std::size_t kMaxExtraPageThreads = 1024;

// Made on a page thread that is about to wait on slow work (a password
// hash): while it lives, the host has another thread take page requests,
// so that such waits cannot hold every page thread; on a socket thread,
// another thread takes over its connections at once. Elsewhere it does
// nothing.
class SlowWork {
 public:
  SlowWork();
  ~SlowWork();
  SlowWork(const SlowWork&) = delete;
  SlowWork& operator=(const SlowWork&) = delete;

 private:
  void* pool_;
};

class HttpHost {
 public:
  HttpHost(HostOptions options, PageHandler& pages, SessionStore& sessions);
  ~HttpHost();
  // Binds and listens (throws when it cannot); no connection is taken
  // until start(). A host that ends without start() has answered no one.
  void listen();
  // Listens, when listen() was not called, and starts the socket and
  // worker threads; returns at once.
  void start();
  // The port bound (after start; useful with port 0).
  unsigned short port() const;
  // The number of page threads (after start).
  std::size_t pageThreads() const;
  // Blocks until stop() is called from another thread. stop() takes locks:
  // call it from a thread that waits for the signal (sigwait, an Asio
  // signal_set), not from inside a signal handler.
  void wait();
  void stop();
  // For a stop that ends the process: accepts no more, gives the answers
  // under way until `bound`, then closes the listening socket and every
  // connection itself. Returns without joining a thread, since one may
  // still wait in a file call; the process is to end right after.
  void close(std::chrono::milliseconds bound);
  // Where the upload folder really lies, as its judgement read it: its
  // answers count their calls there from now on.
  void uploadFolderJudged(const std::filesystem::path& real);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumora::http
