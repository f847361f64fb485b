// Which files the static branch of the host may answer: only what is public.
// A file found under a web folder or a static root is judged where it
// really lies, so that no link, copy or layout lets an address reach the
// installation's private places or the upload folder past its guard.
//
// What is public is judged per folder and kept, so that an answer costs
// what a plain file server's does: the places above each served folder
// once at the start (and whenever the store's records are replaced); each
// folder between a served folder and a file once, then followed by the
// kernel's word of its changes (inotify), as the folder listings are. A
// file reached through no link takes its folder's kept judgement; one
// reached through a link, or in a folder whose changes no word tells (a
// shared file system, no watch to be had), is judged at every answer by
// every folder above where it really lies. Wherever it lies, a file is
// never answered that the installation's archives record names, nor one
// that is an archive of the backup tool (its first member the tool's
// manifest), judged once for each content a file has.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace lumora::http {

// What the installation keeps private, as its store records it now.
struct PrivatePlaces {
  std::vector<std::filesystem::path> folders;  // nothing in them is answered
  std::vector<std::filesystem::path> files;    // answered nowhere: archives, their partial files
};

class PublicFiles {
 public:
  // `roots`: the folders served in the order they are searched (the web
  // folder, the static roots); `uploads`: the upload folder, answered only
  // through its guard; `privateFolders`: the installation's own places no
  // address answers (data folder, registry store, embedded-database
  // folder, system folder); `places`: more of them, read now and again
  // whenever the file "registry" or "archives" of `placesFolder` (the
  // registry store) is replaced.
  PublicFiles(std::vector<std::filesystem::path> roots, std::filesystem::path uploads,
              std::vector<std::filesystem::path> privateFolders, std::function<PrivatePlaces()> places = {},
              std::filesystem::path placesFolder = {});
  ~PublicFiles();
  PublicFiles(const PublicFiles&) = delete;
  PublicFiles& operator=(const PublicFiles&) = delete;

  // A file the static branch answers: open for reading when asked with
  // its body, its status as it was opened.
  class Found {
   public:
    Found() = default;
    Found(Found&& o) noexcept;
    Found& operator=(Found&& o) noexcept;
    ~Found();
    explicit operator bool() const { return found_; }
    const struct stat& status() const { return st_; }
    const std::filesystem::path& path() const { return path_; }
    // The descriptor, now the caller's; -1 when asked without the body.
    int release();

   private:
    friend class PublicFiles;
    bool found_ = false;
    int fd_ = -1;
    struct stat st_ {};
    std::filesystem::path path_;
  };
  // The file answered for the decoded path below the served folders
  // ("/images/a.gif"): the first folder that holds it, spelled exactly or
  // in another letter case (a folder's default.htm for a folder), decides;
  // nothing when none holds it or the one that does may not answer it.
  Found find(std::string_view decodedPath, bool withBody);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Whether the first member of the open file is the backup tool's manifest:
// an archive of the tool, or its partial file. A zstd stream whose first
// member cannot be read (a partial file being written) counts as one.
bool isToolArchive(int fd);

namespace detail {
// The file-system calls the static branch makes (what it opens, reads of
// folders and of the kernel's word, status asked), counted while on: the
// tests hold one answer's to what a plain file server makes.
void countFileCalls(bool on);
std::uint64_t fileCallsCounted();
}  // namespace detail

}  // namespace lumora::http
