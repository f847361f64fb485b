// The multipart upload reader the save pages create for one request: it
// splits the posted body once, keeps text fields and file attributes under
// case-insensitive keys, tests each file's size and extension, reads picture
// sizes, and saves files under a generated name, the sent name or a name the
// page gives.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/server_objects.h"
#include "platform/sys/clock.h"
#include "platform/value/value.h"
#include "runtime/files/namespace.h"
#include "runtime/frame/namespace.h"

namespace lumora::runtime::frame {
struct PageContext;
}  // namespace lumora::runtime::frame

namespace lumora::runtime::files {

// One part of a multipart body, as byte offsets into the body.
struct MultipartPart {
  std::size_t headerBegin = 0, headerSize = 0;  // the header block with its blank line
  std::size_t dataBegin = 0, dataSize = 0;
};

// Splits a body whose first line is the boundary. A body that does not
// follow the layout (no boundary line, a header without its blank line or
// longer than the header limit, data without a following boundary) throws
// VbError; every search moves forward, so nothing is scanned twice.
std::vector<MultipartPart> splitMultipart(std::string_view body);

// A new name for a file written ahead of its save (".upload-" and random
// letters and digits): the start's sweep removes it unless a journal row
// names it.
std::string temporaryUploadName();

// Removes what interrupted saves left in the upload folder and below it:
// the temporary files (".upload-*") and files staged under temporary names
// by earlier versions ("upload-*.part"), when they were last written before
// `before`, except the files `keep` names. Returns how many.
int removeInterruptedUploads(const std::filesystem::path& folder, std::filesystem::file_time_type before,
                             const std::set<std::filesystem::path>& keep = {});

class UpLoadClass {
 public:
  // How text fields and part headers are decoded. Posts are UTF-8; GB2312
  // (read as its GBK superset) stays available for old clients.
  enum class TextCharset { Utf8, Gb2312 };

  explicit UpLoadClass(PageContext& ctx);
  // The clock gives the date stamp and the start of the name counter.
  UpLoadClass(const Request& request, const Server& server, const sys::Clock& clock);
  UpLoadClass(const UpLoadClass& o);
  ~UpLoadClass();

  // Names of the text and file fields: unset until a non-empty post is
  // parsed; then element 0 is "" and the names follow from index 1 (an
  // empty list when there are none).
  std::optional<std::vector<std::string>> FormItem;
  std::optional<std::vector<std::string>> FileItem;

  std::string Version() const { return "Pexil UpLoadClass Version 2.0"; }
  // -1 not parsed yet; 0 parsed; flags 1 (too large) and 2 (type); 4 empty body.
  int Error() const { return error_; }

  long long MaxSize() const { return maxSize_; }
  // A value that reads as a number is stored rounded; anything else is ignored.
  void MaxSize(const Value& v);
  const std::string& FileType() const { return fileType_; }
  void FileType(const Value& v);
  const std::string& SavePath() const { return savePath_; }
  // Stored with every NUL character removed.
  void SavePath(const Value& v);
  int AutoSave() const { return autoSave_; }
  // 0, 1 or 2 are kept; any other value becomes 0.
  void AutoSave(const Value& v);
  TextCharset Charset() const { return charset_; }
  void Charset(TextCharset c) { charset_ = c; }

  // Parses the body; only the first call does anything.
  void UpLoadDo();
  // Saves one file: strFnam 0 asks for a generated name, 1 for the sent
  // name, any other number or a text is the name; the chosen name is written
  // back. False when the field has no file or the file fails the tests.
  bool Save(std::string_view item, Value& strFnam);
  // How SaveNew ended: the file written, nothing written because a file of
  // that name is there, or no file (none posted, or one failing the tests).
  enum class NewFile { Written, NameTaken, NoFile };
  // Saves one file under `name` only when no file of that name exists,
  // never over another; the bytes and the folder's entry are on disk
  // before it returns.
  NewFile SaveNew(std::string_view item, const std::string& name);
  // The files a save will keep, written and flushed under the temporary
  // names `name` gives before its transaction begins, so that a write that
  // waits on the upload folder's file server holds no database lock or
  // connection; the folder not answering fails the save before it begins,
  // in its words for a write that failed, and nothing is written. Only for
  // a reader that leaves saving to the save (AutoSave 2), once.
  void StageFiles(const std::function<std::string()>& name);
  // The temporary name the field's file was staged under, now the save's
  // (its journal row names it); none when it was not staged or fails the
  // tests now. A staged file no save took goes with its last reader.
  std::optional<std::string> TakeStaged(std::string_view item);
  // The readers of this thread's page that will stage (commitWhen asks them).
  static const std::vector<UpLoadClass*>& ReadersOfThisThread();
  // The file's bytes, or "" when the field has no file or the file fails the tests.
  Value GetData(std::string_view item);
  // A text field's value or a file attribute (name + "_Size" and so on); "" when absent.
  Value Form(std::string_view item) const;
  void OnEndPage() {}

 private:
  struct FileEntry {
    bool hasData = false;
    std::string type, name, path, ext;
    long long size = 0, from = 0;
    std::optional<long long> width, height;
    std::optional<int> err;
    std::optional<std::string> saved;  // the name it was saved under
  };

  std::string decode(std::string_view bytes) const;
  void addTextPart(const std::string& name, std::string_view data);
  void addFilePart(const std::string& name, std::string_view header, std::size_t fileNameAt,
                   const MultipartPart& part);
  int fileTest(long long size, const std::string& ext);
  // The tests' outcome alone (1 too large, 2 type), nothing noted.
  int testOf(long long size, const std::string& ext) const;
  std::string generatedName();
  // Writes the body bytes of a file under SavePath + name; a generated name
  // is never written over an existing file.
  std::string store(const FileEntry& f, std::string name, bool generated);

  const Request& request_;
  const Server& server_;
  long long maxSize_ = 102400000;
  std::string fileType_, savePath_;
  int autoSave_ = 0;
  int error_ = -1;
  TextCharset charset_ = TextCharset::Utf8;
  std::string_view body_;
  std::map<std::string, Value, ILess> fields_;
  std::map<std::string, FileEntry, ILess> files_;
  std::string dateStamp_;
  long long day_ = 0;
  long long counter_ = 0;
  // What was staged for the save, shared by the copies of one reader.
  struct Staged;
  std::shared_ptr<Staged> staged_;
};

}  // namespace lumora::runtime::files
