/*
 * Measures a backup's upload files, builds their manifest lines and packs them, opening every file
 * anew in the measuring and the packing pass. openUpload sorts each attempt into a Found value: a
 * file that is gone, denied or no regular file is recorded and the loop goes on, while an
 * unexpected errno throws and ends the pass. measureUploads comes first, since its Measured
 * records feed uploadLines and are what packUploads compares each reopened file with. The measured
 * vector must keep its order while the Unpacked results are in use, as they refer to it by index.
 */
#include "backup/upload_pack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "backup/bounded_calls.h"
#include "platform/sys/local_files.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

// What opening an upload file found.
enum class Found { File, Gone, Link, Other, Denied };

// An upload file opened below the folder, closed however its use ends.
struct OpenUpload {
  Found found = Found::Gone;
  int fd = -1;
  struct stat st {};
  OpenUpload() = default;
  OpenUpload(const OpenUpload&) = delete;
  OpenUpload& operator=(const OpenUpload&) = delete;
  ~OpenUpload() {
    if (fd >= 0) ::close(fd);
  }
};

// Never waits (a FIFO in a file's place), never follows a link.
void openUpload(const UploadFolder& folder, const std::string& name, OpenUpload& out) {
  out.fd = sys::openBeneath(folder.fd(), name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (out.fd < 0) {
    // Kept at once, since building the message for the throw may change errno.
    const int error = errno;
    if (error == ELOOP) out.found = Found::Link;
    else if (isGone(error)) out.found = Found::Gone;
    else if (isDenied(error)) out.found = Found::Denied;
    else if (error == ENXIO || error == ENODEV) out.found = Found::Other;  // a socket, a device
    else throw std::system_error(error, std::generic_category(), "Cannot open " + (folder.path() / name).string());
    return;
  }
  if (::fstat(out.fd, &out.st) != 0)
    throw std::system_error(errno, std::generic_category(), "Cannot read " + (folder.path() / name).string());
  // A FIFO opens without error under O_NONBLOCK, so its mode, not an errno, makes it Other here.
  out.found = S_ISREG(out.st.st_mode) ? Found::File : S_ISDIR(out.st.st_mode) ? Found::Gone : Found::Other;
}

}  // namespace

UploadFolder::UploadFolder(const fs::path& folder) : path_(folder) {
  // O_PATH gives a descriptor that serves as a base for opening names below it, not for reading
  // the folder itself.
  fd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "Cannot open the folder " + folder.string());
}

UploadFolder::~UploadFolder() {
  if (fd_ >= 0) ::close(fd_);
}

std::string uploadMember(std::string_view name) { return std::string(kUploadMemberPrefix).append(name); }

std::string_view uploadNameOf(std::string_view member) {
  // A member without the prefix comes back unchanged.
  return member.rfind(kUploadMemberPrefix, 0) == 0 ? member.substr(kUploadMemberPrefix.size()) : member;
}

MeasuredUploads measureUploads(const UploadFolder& folder, std::vector<std::string>&& names,
                               const std::function<void(const std::string& name)>& step,
                               const std::function<void(const std::string& name)>& chunk) {
  MeasuredUploads out;
  out.files.reserve(names.size());
  const bounded::Folder up = bounded::folder(folder.path());
  for (std::string& name : names) {
    if (step) step(name);
    OpenUpload f;
    {
      const bounded::Call call(up, folder.path(), name);
      openUpload(folder, name, f);
    }
    switch (f.found) {
      case Found::Gone:
        out.gone.push_back(folder.path() / name);
        continue;
      case Found::Link:
      case Found::Other:
        out.links.push_back(std::move(name));
        continue;
      case Found::Denied:
        out.unread.push_back({folder.path() / name, false});
        continue;
      case Found::File:
        break;
    }
    const Measure m = measureOpen(f.fd, [&] { return folder.path() / name; }, [&] {
      if (chunk) chunk(name);
    });
    // The name is moved only now, because both callbacks given to measureOpen read it.
    out.files.push_back({std::move(name), m.size, f.st.st_dev, f.st.st_ino, m.sha256});
  }
  names = {};
  out.files.shrink_to_fit();
  return out;
}

void uploadLines(const std::vector<Measured>& files, const std::function<void(std::string_view line)>& sink) {
  std::string line;
  for (const Measured& m : files) {
    line.clear();
    Manifest::addMemberLine(line, hexOf(m.sha256), m.size, uploadMember(m.name));
    // The view points into the reused buffer, so a sink must copy what it wants to keep beyond the
    // call.
    sink(line);
  }
}

std::vector<Unpacked> packUploads(ArchiveWriter& writer, const UploadFolder& folder,
                                  const std::vector<Measured>& files,
                                  const std::function<void(const Measured&)>& step) {
  std::vector<Unpacked> out;
  const bounded::Folder up = bounded::folder(folder.path());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Measured& m = files[i];
    if (step) step(m);
    OpenUpload f;
    {
      const bounded::Call call(up, folder.path(), m.name);
      openUpload(folder, m.name, f);
    }
    const auto unpacked = [&](Changes::Why why) { out.push_back({i, why}); };
    switch (f.found) {
      case Found::Gone:
        unpacked(Changes::Why::Gone);
        continue;
      case Found::Link:
        unpacked(Changes::Why::Link);
        continue;
      case Found::Other:
        unpacked(Changes::Why::Replaced);
        continue;
      case Found::Denied:
        unpacked(Changes::Why::Unread);
        continue;
      case Found::File:
        break;
    }
    // A new file renamed over the old name differs here; one edited in place keeps its device and
    // inode and goes on to the checks below.
    if (f.st.st_dev != m.device || f.st.st_ino != m.inode) {
      unpacked(Changes::Why::Replaced);
      continue;
    }
    // Only a smaller file stops here: measured at 1000 bytes, one of 900 is Shrunk, while one of
    // 1200 goes on, with 1000 as the size passed to the writer.
    if (static_cast<std::uint64_t>(f.st.st_size) < m.size) {
      unpacked(Changes::Why::Shrunk);
      continue;
    }
    switch (writer.addMeasured(f.fd, uploadMember(m.name), m.size, m.sha256)) {
      case ArchiveWriter::Packed::Whole:
        break;
      // Still possible after the size check, as the file can be cut short between fstat and the
      // writer's reading.
      case ArchiveWriter::Packed::Shrunk:
        unpacked(Changes::Why::Shrunk);
        break;
      case ArchiveWriter::Packed::Changed:
        unpacked(Changes::Why::Changed);
        break;
    }
  }
  return out;
}

}  // namespace lumora::backup
