// Which files the static branch of the host may answer: only what is public.
// A static answer is the file judged: the file opened, never through a
// link, is decided where it really lies, whatever spelling, letter case,
// link or default.htm led there, so that no link, copy or layout lets an
// address reach the installation's private places or the upload folder
// past its guard.
//
// The folders from a served folder down to a file are opened one from the
// other and judged through their own descriptors (the file is opened from
// the last of them), and what was judged is kept by the file's identity
// and content, so that an answer costs what a plain file server's does: a
// file judged public whose every folder the kernel tells of (inotify) is
// answered at once until a word of a change on a judged way comes; a
// change told between the open and the judgement opens and judges it
// again. A link is judged where it leads; a file where no word tells of
// changes (a shared file system, no watch to be had) is judged at every
// answer, and answered only when every folder of its way, asked of the
// file server again after the open, is still the folder judged. What is
// kept is for the road (path) it was judged on, and no road answers the
// installation's own private files by their identity. No call of the file
// system is made under the lock that answers share: a folder whose file
// server stops holds up only what lies in it, and past a bound what lies
// below it is "not answering" at once. A folder once judged private stays
// private by its identity until it is removed itself, whatever is removed
// from it first (without a birth time: while it holds a name it held, or
// its judged path still holds it). The places
// above each served folder are judged once at the start (and whenever the
// store's records are replaced). Wherever it lies, a file is never
// answered that the installation's archives record names, nor one that is
// an archive of the backup tool in any form it is packed in (by its
// members' names, archive_forms.h), judged once for each content a file has,
// nor anything in a folder that holds the tool's manifest (an archive
// unpacked).
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/folder_calls.h"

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
  // folder, system folder); `places`: more of them, read again whenever
  // the file "registry" or "archives" of `placesFolder` (the registry
  // store) is replaced: only the places named anew are read then (with the
  // store's own files and the places given here), the others keep their
  // reading. They are read by a thread of the judge's own and a few
  // helpers, one file system at a time each: the start waits for them at
  // most kNotAnsweringAfter, and no answer waits for any of it; a helper
  // whose call waits past it marks that file system (its mount), whose
  // places are then closed by their recorded paths, unread, until it returns.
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
    // Nothing answered because a call in a folder above it has waited past
    // the bound (its file server does not answer): a 503, not a 404.
    bool notAnswering() const { return notAnswering_; }
    // Nothing answered because the file opened is server-side source by
    // the last part of its real path (a link's target, a folder's
    // default.htm): path() is where it lies.
    bool isSource() const { return source_; }
    // The file's folder as it really lies, where its body's reads wait;
    // whether the kernel tells of every folder of its way (then they are
    // quick).
    const std::string& folder() const { return folder_; }
    bool told() const { return told_; }
    const struct stat& status() const { return st_; }
    const std::filesystem::path& path() const { return path_; }
    // A folder's default.htm asked without the folder's final "/".
    bool wantsSlash() const { return wantsSlash_; }
    // The descriptor, now the caller's; -1 when asked without the body.
    int release();

   private:
    friend class PublicFiles;
    void closeFile();
    bool found_ = false;
    bool notAnswering_ = false;
    bool source_ = false;
    bool wantsSlash_ = false;
    bool told_ = true;
    int fd_ = -1;
    std::string folder_;
    struct stat st_ {};
    std::filesystem::path path_;
  };
  // The file answered for the decoded path below the served folders
  // ("/images/a.gif"): the first folder that holds it, spelled exactly or
  // in another letter case (a folder's default.htm for a folder), decides;
  // nothing when none holds it or the one that does may not answer it. A
  // file is answered only at its own address: asked with a final "/", it is
  // none (a folder asked without one answers its default.htm, with
  // wantsSlash()).
  // `mayWait` is told once, before the first call made where a file server
  // may keep it waiting (a folder whose changes are not told), so that the
  // caller's other work goes on elsewhere.
  Found find(std::string_view decodedPath, bool withBody, const std::function<void()>& mayWait = {});

  // The tests' wait for the thread that reads the store's places: until
  // it has taken in what the kernel told of before this call (a change of
  // the records read, a mount seen), never waiting for a place that does
  // not answer.
  void awaitPlaces();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

namespace detail {
// The file-system calls the static branch makes (what it opens, reads of
// folders and of the kernel's word, status asked), counted while on: the
// tests hold one answer's to what a plain file server makes.
void countFileCalls(bool on);
std::uint64_t fileCallsCounted();
// The tests' change between the open and the judgement: run once, by the
// next answer that opens a file or a walk's first folder.
void afterNextOpen(std::function<void()> hook);
// The tests' moment after a judgement, before the caller answers with it:
// run once, as the next find() returns (what it did not answer closed).
void asNextFindReturns(std::function<void()> hook);
// The tests' kernel that grants each judge at most `most` watches (-1: as
// many as it has).
void boundWatches(int most);
// (The tests' clock and file server that stops: folder_calls.h.)
// The tests' change between a folder's judgement and the open from it:
// run after each folder of a walk is judged, with its path, until it says
// it is done.
void betweenJudgementAndOpen(std::function<bool(const std::string& folder)> hook);
// The tests' file system that gives no birth time.
void judgeWithoutBirth(bool on);
// The tests' bound on the judgements one judge keeps (0: its own).
void boundKept(std::size_t most);
}  // namespace detail

}  // namespace lumora::http
