// Which files the static branch of the host may answer: only what is public.
// A file found under a web folder or a static root is judged where it
// really lies (links followed), so that no link, copy or layout lets an
// address reach the installation's private places or the upload folder
// past its guard.
#pragma once

#include <filesystem>
#include <vector>

namespace lumora::http {

class PublicFiles {
 public:
  // `roots`: the folders served (the web folder, the static roots);
  // `uploads`: the upload folder, answered only through its guard;
  // `privateFolders`: the installation's own places no address answers
  // (data folder, registry store, embedded-database folder, archive folder).
  PublicFiles(std::vector<std::filesystem::path> roots, std::filesystem::path uploads,
              std::vector<std::filesystem::path> privateFolders);
  // Whether the static branch may answer the file found at `file`. Never a
  // file inside one of the private folders or the upload folder, inside a
  // folder named "file" (any letter case) at the top of a served folder,
  // inside a folder that holds a registry store (a "registry" file, or a
  // "registry" folder holding one) or a place record, nor a place record.
  bool serves(const std::filesystem::path& file) const;

 private:
  std::vector<std::filesystem::path> roots_;
  std::vector<std::filesystem::path> closed_;
};

// A path as it really lies: absolute, normal, links followed as far as it
// exists.
std::filesystem::path realPath(const std::filesystem::path& p);

}  // namespace lumora::http
