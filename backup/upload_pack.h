// The upload files of a backup: each opened below the upload folder without
// following a link at any step, once when it is measured for the manifest
// and once when it is packed, and packed only while it is the file measured
// (its device and inode), at its measured size. What went or changed in
// between is the end member's to name; the archive is never written again.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/archive.h"
#include "backup/upload_walk.h"

namespace lumora::backup {

// An upload file as the manifest lists it, and what packing it must find
// again: all a run keeps of a file.
struct Measured {
  std::string name;  // below the upload folder, "a/b.doc"
  std::uint64_t size = 0;
  dev_t device = 0;
  ino_t inode = 0;
  Sha256Digest sha256{};
};

// The upload folder, open for the run: every file is opened from it.
class UploadFolder {
 public:
  explicit UploadFolder(const std::filesystem::path& folder);
  ~UploadFolder();
  UploadFolder(const UploadFolder&) = delete;
  UploadFolder& operator=(const UploadFolder&) = delete;
  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// The walked files measured, in their order; those gone (a folder in a
// file's place counts as gone), those that are links or neither file nor
// folder now (passed over, never followed) and those this program may not
// read, apart. `step` is told each name before it is opened, `chunk` after
// each piece of it read.
struct MeasuredUploads {
  std::vector<Measured> files;
  std::vector<std::filesystem::path> gone;
  std::vector<std::string> links;
  std::vector<Unread> unread;
};
MeasuredUploads measureUploads(const UploadFolder& folder, std::vector<std::string>&& names,
                               const std::function<void(const std::string& name)>& step,
                               const std::function<void(const std::string& name)>& chunk = {});

// The member name of an upload file, "Quellin/file/a/b.doc", and back.
std::string uploadMember(std::string_view name);
std::string_view uploadNameOf(std::string_view member);

// The manifest's lines of the measured files, piece by piece.
void uploadLines(const std::vector<Measured>& files, const std::function<void(std::string_view line)>& sink);

// A measured file that is not in the archive as the manifest lists it.
struct Unpacked {
  std::size_t index;  // in the measured files
  Changes::Why why;
};
// Each measured file packed as its member while it is the file measured;
// `step` is told each before it is opened. Returns those not packed as
// measured, in their order.
std::vector<Unpacked> packUploads(ArchiveWriter& writer, const UploadFolder& folder,
                                  const std::vector<Measured>& files,
                                  const std::function<void(const Measured&)>& step);

}  // namespace lumora::backup
