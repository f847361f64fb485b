// The multipart upload reader of the save pages.
#include "runtime/files/upload.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <memory>

#include "platform/sys/restore_room.h"
#include "platform/value/vb.h"
#include "runtime/access/password.h"
#include "runtime/files/upload_calls.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::files {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::string_view kDisposition = "content-disposition: form-data; name=\"";
constexpr std::string_view kFileName = "filename=\"";
constexpr std::string_view kContentType = "Content-Type: ";
// Browsers send boundaries of some 40 to 70 characters and part headers of
// a few hundred bytes; anything far larger is not a form post.
constexpr std::size_t kMaxBoundary = 200;
constexpr std::size_t kMaxHeader = 16 * 1024;

constexpr long kBadFileName = 52;

[[noreturn]] void malformed(std::string_view why) {
  throw VbError(vberr::kInvalidCall, "Malformed upload: " + std::string(why));
}

std::size_t find(std::string_view hay, std::string_view needle, std::size_t from) {
  return from > hay.size() ? std::string_view::npos : hay.find(needle, from);
}

// Reads the header and data ranges of the part that starts at s; returns the
// start of the next part, or npos after the closing boundary.
std::size_t splitOnePart(std::string_view body, std::string_view boundary, std::size_t s,
                         std::vector<MultipartPart>& parts) {
  const std::string_view window = body.substr(s, kMaxHeader);
  const std::size_t h = window.find(kHeaderEnd);
  if (h == std::string_view::npos) {
    if (window.size() == kMaxHeader) malformed("part header too long");
    malformed("part header without its blank line");
  }
  MultipartPart part;
  part.headerBegin = s;
  part.headerSize = h + kHeaderEnd.size();
  part.dataBegin = s + part.headerSize;
  // The delimiter is CR LF + boundary; a boundary text inside a line of the
  // data, or followed by anything but CR LF or "--", is data.
  const std::string delimiter = std::string(kCrLf) + std::string(boundary);
  std::size_t p = part.dataBegin;
  for (;;) {
    // The CR LF that ends the header also opens the delimiter of empty data.
    const std::size_t from = p == part.dataBegin ? p - 2 : p;
    const std::size_t at = find(body, delimiter, from);
    if (at == std::string_view::npos) malformed("part without a closing boundary");
    const std::size_t after = at + delimiter.size();
    const std::string_view tail = body.substr(after, 2);
    if (tail == kCrLf || tail == "--" || tail.size() < 2) {
      part.dataSize = at < part.dataBegin ? 0 : at - part.dataBegin;
      parts.push_back(part);
      if (tail != kCrLf) return std::string_view::npos;
      const std::size_t next = after + 2;
      return next + 3 > body.size() ? std::string_view::npos : next;
    }
    p = at + 1;
  }
}

std::string sanitizeUtf8(std::string_view bytes) {
  if (vb::isValidUtf8(bytes)) return std::string(bytes);
  return vb::encodeUtf8(vb::decodeUtf8(bytes));
}

// GB2312 as browsers and the old server meant it: the GBK superset. A byte
// that does not decode becomes U+FFFD.
std::string decodeGbk(std::string_view bytes) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw VbError(vberr::kInvalidCall, "No GBK decoder");
  std::unique_ptr<void, int (*)(iconv_t)> guard(cd, iconv_close);
  std::string out;
  char buf[4096];
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* o = buf;
    std::size_t oLeft = sizeof buf;
    const std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buf, o - buf);
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += "\xEF\xBF\xBD";
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

unsigned long be(std::string_view d, std::size_t at, int n) {
  unsigned long v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | static_cast<unsigned char>(d[at + i]);
  return v;
}

unsigned long le(std::string_view d, std::size_t at, int n) {
  unsigned long v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(d[at + i]);
  return v;
}

struct Picture {
  std::string ext;
  long long width = 0, height = 0;  // 0 when the data ends before the size fields
};

// The frame header's size; a missing frame or a segment running past the
// end leaves 0 x 0.
void jpegSize(std::string_view d, Picture& pic) {
  const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(d[i]); };
  std::size_t i = 3;
  while (i < d.size()) {
    while (i < d.size() && byteAt(i) == 0xFF) ++i;
    if (i >= d.size()) return;
    const unsigned marker = byteAt(i++);
    if (marker >= 0xC0 && marker <= 0xC3) {
      if (i + 7 > d.size()) return;
      pic.height = static_cast<long long>(be(d, i + 3, 2));
      pic.width = static_cast<long long>(be(d, i + 5, 2));
      return;
    }
    if (i + 2 > d.size()) return;
    const unsigned long n = be(d, i, 2);
    i += 2 + (n >= 2 ? n - 2 : 0);
    while (i < d.size() && byteAt(i) != 0xFF) ++i;
    if (i < d.size()) ++i;  // the FF that opens the next marker
  }
}

std::optional<Picture> sniffPicture(std::string_view d) {
  Picture pic;
  if (d.substr(0, 10) == std::string_view("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)) {
    pic.ext = "jpg";
    jpegSize(d, pic);
  } else if (d.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8)) {
    pic.ext = "png";
    if (d.size() >= 24) {
      pic.width = static_cast<long long>(be(d, 18, 2));
      pic.height = static_cast<long long>(be(d, 22, 2));
    }
  } else if (d.substr(0, 6) == "GIF89a" || d.substr(0, 6) == "GIF87a") {
    pic.ext = "gif";
    if (d.size() >= 10) {
      pic.width = static_cast<long long>(le(d, 6, 2));
      pic.height = static_cast<long long>(le(d, 8, 2));
    }
  } else if (d.substr(0, 2) == "BM") {
    pic.ext = "bmp";
    if (d.size() >= 26) {
      pic.width = static_cast<long long>(le(d, 18, 4));
      pic.height = static_cast<long long>(le(d, 22, 4));
    }
  } else {
    return std::nullopt;
  }
  return pic;
}

// The stored extension is a file-name suffix pages append to their own
// names, so it holds ASCII letters and digits only; anything else gives none.
std::string cleanExtension(std::string_view ext) {
  for (const char c : ext)
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
  return std::string(ext);
}

// A name saved into the target folder is one plain path component.
bool isPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '/' || c == '\\') return false;
  }
  return true;
}

// The number of the last generated name, with its day, shared by every
// reader of the process: two readers created in the same millisecond still
// get different names.
constexpr long long kDaySpan = 10'000'000'000LL;
std::atomic<long long> gLastName{0};

[[noreturn]] void writeFailed() { uploadWriteFailed(); }

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Uploads are the server's alone: other local accounts read none of them.
constexpr mode_t kFileMode = 0600;

// The bytes of one posted file: a view into the body, which the step keeps.
struct PostedBytes {
  std::shared_ptr<const std::string> body;
  std::string_view data;
};

// The folder's entry of a file just made or renamed reaches the disk.
void syncFolder(const std::filesystem::path& folder) {
  const bool synced = uploadStep(folder, UploadCall::Form::Write, [folder] {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const int rc = ::fsync(fd);
    ::close(fd);
    return rc == 0;
  });
  if (!synced) writeFailed();
}

// Creates the file only when no file of that name exists; false on a clash.
// The bytes reach the disk before it returns. A file of a `temporary` name
// (one no other file has) that a write left past the bound made goes once
// its folder answers; another name may be another's file.
enum class Named { Temporary, Stored };
bool writeNew(const std::filesystem::path& path, PostedBytes bytes, Named named) {
  enum class Outcome { Written, Clash, Failed };
  const Outcome outcome = uploadStep(
      path.parent_path(), UploadCall::Form::Write,
      [path, bytes] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode);
        if (fd < 0) return errno == EEXIST ? Outcome::Clash : Outcome::Failed;
        const bool ok = writeAll(fd, bytes.data) && ::fsync(fd) == 0;
        if (::close(fd) != 0 || !ok) {
          ::unlink(path.c_str());
          return Outcome::Failed;
        }
        return Outcome::Written;
      },
      named == Named::Temporary ? std::vector<std::filesystem::path>{path} : std::vector<std::filesystem::path>{});
  if (outcome == Outcome::Failed) writeFailed();
  return outcome == Outcome::Written;
}

// Replaces the file in one step, so a reader never sees half a file and a
// link at that name is replaced, not followed.
void writeReplacing(const std::filesystem::path& path, PostedBytes bytes) {
  const std::filesystem::path tmp = path.parent_path() / temporaryUploadName();
  const bool written = uploadStep(
      path.parent_path(), UploadCall::Form::Write,
      [path, tmp, bytes] {
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode);
        if (fd < 0) return false;
        const bool ok = writeAll(fd, bytes.data) && ::fsync(fd) == 0;
        if (::close(fd) != 0 || !ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
          ::unlink(tmp.c_str());
          return false;
        }
        return true;
      },
      {tmp});
  if (!written) writeFailed();
}

// The readers of this thread's page, for the save that stages their files.
thread_local std::vector<UpLoadClass*> tReaders;

}  // namespace

struct UpLoadClass::Staged {
  bool done = false;
  std::filesystem::path folder;
  std::map<std::string, std::string, ILess> byField;  // the temporary name of each field's file
  std::set<std::string, ILess> taken;                 // the fields a save took
  ~Staged() {
    for (const auto& [field, name] : byField)
      if (!taken.contains(field)) removeNowOrLater(folder / name);
  }
};

UpLoadClass::UpLoadClass(const UpLoadClass& o)
    : FormItem(o.FormItem),
      FileItem(o.FileItem),
      request_(o.request_),
      server_(o.server_),
      maxSize_(o.maxSize_),
      fileType_(o.fileType_),
      savePath_(o.savePath_),
      autoSave_(o.autoSave_),
      error_(o.error_),
      charset_(o.charset_),
      body_(o.body_),
      fields_(o.fields_),
      files_(o.files_),
      dateStamp_(o.dateStamp_),
      day_(o.day_),
      counter_(o.counter_),
      staged_(o.staged_) {
  tReaders.push_back(this);
}

UpLoadClass::~UpLoadClass() { std::erase(tReaders, this); }

const std::vector<UpLoadClass*>& UpLoadClass::ReadersOfThisThread() { return tReaders; }

void UpLoadClass::StageFiles(const std::function<std::string()>& name) {
  if (autoSave_ != 2 || error_ == -1 || staged_->done) return;
  staged_->done = true;
  std::vector<std::pair<std::string, const FileEntry*>> due;
  for (const auto& [field, f] : files_)
    if (f.hasData && testOf(f.size, f.ext) == 0) due.emplace_back(field, &f);
  if (due.empty()) return;
  const std::filesystem::path folder = server_.mapPathAsSpelled(savePath_);
  staged_->folder = folder;
  // Nothing is written while the folder is not answering; each file is a
  // step of its own, so that a long save of many files is no call that
  // waits.
  if (uploadFolderNotAnswering(folder)) writeFailed();
  for (const auto& [field, f] : due) {
    const PostedBytes data{request_.sharedBody(), body_.substr(static_cast<std::size_t>(f->from), static_cast<std::size_t>(f->size))};
    for (int attempt = 0;; ++attempt) {
      const std::string temporary = name();
      if (!isPlainFileName(temporary) || attempt == 100) writeFailed();
      if (writeNew(folder / temporary, data, Named::Temporary)) {
        staged_->byField[field] = temporary;
        break;
      }
    }
  }
  syncFolder(folder);
}

std::optional<std::string> UpLoadClass::TakeStaged(std::string_view item) {
  const auto it = staged_->byField.find(item);
  if (it == staged_->byField.end() || staged_->taken.contains(it->first)) return std::nullopt;
  noteKeyRead(KeySource::UploadFile, item);
  FileEntry& f = files_.at(it->first);
  const int r = fileTest(f.size, f.ext);
  if (!f.err) f.err = r;
  else if (r == 0) f.err = 0;
  if (r != 0) return std::nullopt;
  staged_->taken.insert(it->first);
  f.saved = it->second;
  return it->second;
}

std::string temporaryUploadName() {
  std::string token = randomPassword(24);
  std::transform(token.begin(), token.end(), token.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ".upload-" + token;
}

int removeInterruptedUploads(const std::filesystem::path& folder, std::filesystem::file_time_type before,
                             const std::set<std::filesystem::path>& keep) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec))) return 0;
  std::vector<fs::path> left;
  for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // What a restore keeps inside the folder is the restore's.
    if (it.depth() == 0 && sys::isRestoreRoomName(it->path().filename().string())) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const std::string name = it->path().filename().string();
    const bool temporary = name.starts_with(".upload-");
    // Only the staged names ("upload-" and 24 letters or digits), never a
    // stored file whose extension is "part".
    const bool staged = name.size() == 36 && name.starts_with("upload-") && name.ends_with(".part") &&
                        std::all_of(name.begin() + 7, name.end() - 5, [](char c) {
                          return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
                        });
    if ((temporary || staged) && it->last_write_time(ec) < before && !keep.contains(it->path().lexically_normal()))
      left.push_back(it->path());
  }
  int removed = 0;
  for (const fs::path& p : left)
    if (fs::remove(p, ec)) ++removed;
  return removed;
}

std::vector<MultipartPart> splitMultipart(std::string_view body) {
  std::vector<MultipartPart> parts;
  const std::size_t l = body.substr(0, kMaxBoundary + 2).find(kCrLf);
  if (l == std::string_view::npos) malformed("no boundary line");
  if (l == 0) malformed("empty boundary");
  const std::string_view boundary = body.substr(0, l);
  std::size_t s = l + 2;
  while (s != std::string_view::npos && s + 3 <= body.size())
    s = splitOnePart(body, boundary, s, parts);
  return parts;
}

UpLoadClass::UpLoadClass(PageContext& ctx)
    : UpLoadClass(ctx.request, ctx.server, *ctx.env.clock) {}

UpLoadClass::UpLoadClass(const Request& request, const Server& server, const sys::Clock& clock)
    : request_(request), server_(server), staged_(std::make_shared<Staged>()) {
  tReaders.push_back(this);
  const Date now = clock.now();
  dateStamp_ = vb::replace(vb::formatDateYMD(now), "-", "");
  day_ = now.dayNumber();
  counter_ = static_cast<long long>(vb::roundHalfEven(clock.timer() * 1000));
}

void UpLoadClass::MaxSize(const Value& v) {
  if (vb::isNumeric(v)) maxSize_ = v.toInt64();
}

void UpLoadClass::FileType(const Value& v) { fileType_ = v.toText(); }

void UpLoadClass::SavePath(const Value& v) {
  savePath_ = v.toText();
  std::erase(savePath_, '\0');
}

void UpLoadClass::AutoSave(const Value& v) {
  autoSave_ = 0;
  for (int mode : {1, 2})
    if (v.looseEquals(Value(mode))) autoSave_ = mode;
}

std::string UpLoadClass::decode(std::string_view bytes) const {
  return charset_ == TextCharset::Gb2312 ? decodeGbk(bytes) : sanitizeUtf8(bytes);
}

void UpLoadClass::UpLoadDo() {
  if (error_ != -1) return;
  error_ = 0;
  if (request_.totalBytes() < 1) {
    error_ = 4;
    return;
  }
  body_ = request_.body();
  // The whole body is split before anything is stored, so a broken post
  // leaves no half-saved files behind.
  struct Parsed {
    std::string header, name;
    std::size_t fileNameAt;  // npos for a text part
    MultipartPart part;
  };
  std::vector<Parsed> parsed;
  for (const MultipartPart& part : splitMultipart(body_)) {
    Parsed p{decode(body_.substr(part.headerBegin, part.headerSize)), {}, 0, part};
    if (p.header.size() < kDisposition.size() ||
        !iequals(std::string_view(p.header).substr(0, kDisposition.size()), kDisposition))
      malformed("part without a form-data name");
    const std::size_t close = p.header.find('"', kDisposition.size());
    if (close == std::string::npos) malformed("unterminated field name");
    p.name = p.header.substr(kDisposition.size(), close - kDisposition.size());
    p.fileNameAt = p.header.find(kFileName, close + 1);
    if (p.fileNameAt != std::string::npos) {
      p.fileNameAt += kFileName.size();
      if (p.header.find('"', p.fileNameAt) == std::string::npos)
        malformed("unterminated file name");
    }
    parsed.push_back(std::move(p));
  }
  std::vector<std::string> textNames, fileNames;
  for (const Parsed& p : parsed) {
    if (p.fileNameAt == std::string::npos) {
      if (!fields_.contains(p.name)) textNames.push_back(p.name);
      addTextPart(p.name, body_.substr(p.part.dataBegin, p.part.dataSize));
      continue;
    }
    const auto it = files_.find(p.name);
    if (it != files_.end() && it->second.hasData) continue;
    fileNames.push_back(p.name);
    addFilePart(p.name, p.header, p.fileNameAt, p.part);
  }
  // Element 0 is empty and the names follow; no names give an empty list.
  // (A name ends at its first '"', so it never holds the old list separator.)
  const auto list = [](const std::vector<std::string>& names) {
    std::vector<std::string> out;
    if (names.empty()) return out;
    out.push_back("");
    out.insert(out.end(), names.begin(), names.end());
    return out;
  };
  FormItem = list(textNames);
  FileItem = list(fileNames);
}

void UpLoadClass::addTextPart(const std::string& name, std::string_view data) {
  const std::string value = decode(data);
  const auto it = fields_.find(name);
  if (it == fields_.end()) {
    fields_.emplace(name, Value(value));
    return;
  }
  it->second = Value(it->second.toText() + "," + value);
}

void UpLoadClass::addFilePart(const std::string& name, std::string_view header,
                              std::size_t fileNameAt, const MultipartPart& part) {
  FileEntry& f = files_[name];
  if (part.dataSize == 0) {
    f.err = -1;
    return;
  }
  f.hasData = true;
  const std::size_t nameEnd = header.find('"', fileNameAt);
  const std::string_view sent = header.substr(fileNameAt, nameEnd - fileNameAt);
  const std::size_t slash = sent.find_last_of("\\/");
  f.path = slash == std::string_view::npos ? "" : std::string(sent.substr(0, slash + 1));
  f.name = std::string(slash == std::string_view::npos ? sent : sent.substr(slash + 1));
  const std::size_t dot = f.name.rfind('.');
  f.ext = dot == std::string::npos ? "" : cleanExtension(std::string_view(f.name).substr(dot + 1));
  const std::size_t ct = header.find(kContentType, fileNameAt);
  if (ct != std::string_view::npos) {
    const std::size_t from = ct + kContentType.size();
    f.type = std::string(header.substr(from, header.find(kCrLf, from) - from));
  }
  const std::string_view data = body_.substr(part.dataBegin, part.dataSize);
  if (f.type.starts_with("image/")) {
    if (const auto pic = sniffPicture(data)) {
      if (toLowerAscii(f.ext) != pic->ext) f.ext = pic->ext;
      f.width = pic->width;
      f.height = pic->height;
    }
  }
  f.size = static_cast<long long>(part.dataSize);
  f.from = static_cast<long long>(part.dataBegin);
  const int r = fileTest(f.size, f.ext);
  if (autoSave_ == 2) return;
  f.err = r;
  if (r != 0) return;
  if (autoSave_ == 0) {
    f.saved = store(f, {}, true);
  } else {
    f.saved = store(f, f.name, false);
  }
}

int UpLoadClass::testOf(long long size, const std::string& ext) const {
  int r = 0;
  if (maxSize_ > 0 && size > maxSize_) r += 1;
  if (!fileType_.empty() &&
      toLowerAscii("/" + fileType_ + "/").find(toLowerAscii("/" + ext + "/")) == std::string::npos)
    r += 2;
  return r;
}

int UpLoadClass::fileTest(long long size, const std::string& ext) {
  const int r = testOf(size, ext);
  if ((r & 1) && (error_ == 0 || error_ == 2)) error_ += 1;
  if ((r & 2) && error_ < 2) error_ += 2;
  return r;
}

std::string UpLoadClass::generatedName() {
  const long long want = counter_ + 1;
  long long cur = gLastName.load();
  for (;;) {
    long long pick = want;
    if (cur / kDaySpan > day_) break;  // a reader of a later day; our stamp differs
    if (cur / kDaySpan == day_) pick = std::max(want, cur % kDaySpan + 1);
    if (gLastName.compare_exchange_weak(cur, day_ * kDaySpan + pick)) {
      counter_ = pick;
      return dateStamp_ + std::to_string(pick);
    }
  }
  counter_ = want;
  return dateStamp_ + std::to_string(want);
}

std::string UpLoadClass::store(const FileEntry& f, std::string name, bool generated) {
  assert(f.from >= 0 && static_cast<std::size_t>(f.from + f.size) <= body_.size() &&
         "file ranges come from the split body");
  const PostedBytes data{request_.sharedBody(),
                         body_.substr(static_cast<std::size_t>(f.from), static_cast<std::size_t>(f.size))};
  // Names already on disk (another process, an earlier run) are skipped.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (generated) name = generatedName() + (f.ext.empty() ? "" : "." + f.ext);
    if (!isPlainFileName(name)) throw VbError(kBadFileName, "Bad file name or number");
    const std::filesystem::path path = server_.mapPathAsSpelled(savePath_ + name);
    if (path.filename() != name) throw VbError(kBadFileName, "Bad file name or number");
    if (!generated) {
      writeReplacing(path, data);
      return name;
    }
    if (writeNew(path, data, Named::Stored)) return name;
  }
  writeFailed();
}

bool UpLoadClass::Save(std::string_view item, Value& strFnam) {
  noteKeyRead(KeySource::UploadFile, item);
  const auto it = files_.find(item);
  if (it == files_.end() || !it->second.hasData) return false;
  FileEntry& f = it->second;
  const int r = fileTest(f.size, f.ext);
  if (!f.err) f.err = r;
  else if (r == 0) f.err = 0;
  if (r != 0) return false;
  std::string name;
  bool generated = false;
  if (strFnam.kind() == Value::Kind::Int || strFnam.kind() == Value::Kind::Double) {
    if (strFnam.looseEquals(Value(0))) generated = true;
    else if (strFnam.looseEquals(Value(1))) name = f.name;
    else name = strFnam.toText();
  } else {
    name = strFnam.toText();
  }
  name = store(f, name, generated);
  strFnam = Value(name);
  f.saved = name;
  return true;
}

UpLoadClass::NewFile UpLoadClass::SaveNew(std::string_view item, const std::string& name) {
  noteKeyRead(KeySource::UploadFile, item);
  const auto it = files_.find(item);
  if (it == files_.end() || !it->second.hasData) return NewFile::NoFile;
  FileEntry& f = it->second;
  const int r = fileTest(f.size, f.ext);
  if (!f.err) f.err = r;
  else if (r == 0) f.err = 0;
  if (r != 0) return NewFile::NoFile;
  if (!isPlainFileName(name)) throw VbError(kBadFileName, "Bad file name or number");
  const std::filesystem::path path = server_.mapPathAsSpelled(savePath_ + name);
  if (path.filename() != name) throw VbError(kBadFileName, "Bad file name or number");
  const PostedBytes data{request_.sharedBody(),
                         body_.substr(static_cast<std::size_t>(f.from), static_cast<std::size_t>(f.size))};
  if (!writeNew(path, data, name.starts_with(".upload-") ? Named::Temporary : Named::Stored)) return NewFile::NameTaken;
  syncFolder(path.parent_path());
  f.saved = name;
  return NewFile::Written;
}

Value UpLoadClass::GetData(std::string_view item) {
  noteKeyRead(KeySource::UploadFile, item);
  const auto it = files_.find(item);
  if (it == files_.end() || !it->second.hasData) return Value("");
  const FileEntry& f = it->second;
  if (fileTest(f.size, f.ext) != 0) return Value("");
  return Value::bytes(std::string(body_.substr(static_cast<std::size_t>(f.from),
                                               static_cast<std::size_t>(f.size))));
}

Value UpLoadClass::Form(std::string_view item) const {
  noteKeyRead(KeySource::Multipart, item);
  // File attributes come first: a text field cannot stand in for them.
  static constexpr std::string_view kSuffixes[] = {"_Type", "_Name",  "_Path",   "_Size", "_Ext",
                                                   "_From", "_Width", "_Height", "_Err"};
  for (const std::string_view suffix : kSuffixes) {
    if (item.size() <= suffix.size() || !iequals(item.substr(item.size() - suffix.size()), suffix))
      continue;
    const auto it = files_.find(item.substr(0, item.size() - suffix.size()));
    if (it == files_.end()) continue;
    const FileEntry& f = it->second;
    std::optional<Value> v;
    if (suffix == "_Err") {
      if (f.err) v = Value(*f.err);
    } else if (f.hasData) {
      if (suffix == "_Type") v = Value(f.type);
      else if (suffix == "_Name") v = Value(f.name);
      else if (suffix == "_Path") v = Value(f.path);
      else if (suffix == "_Size") v = Value(f.size);
      else if (suffix == "_Ext") v = Value(f.ext);
      else if (suffix == "_From") v = Value(f.from);
      else if (suffix == "_Width" && f.width) v = Value(*f.width);
      else if (suffix == "_Height" && f.height) v = Value(*f.height);
    }
    if (v) return *v;
  }
  if (const auto it = files_.find(item); it != files_.end() && it->second.saved)
    return Value(*it->second.saved);
  if (const auto it = fields_.find(item); it != fields_.end()) return it->second;
  return Value("");
}

}  // namespace lumora::runtime::files
