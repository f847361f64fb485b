// The data folder as the server keeps it: its own alone. The database, its
// journal files, the uploads and the registry store are read by no other
// local account, so nothing in the folder is left to the /file/ guard or
// the database's sign-in alone.
#pragma once

#include <filesystem>

#include "runtime/setup/namespace.h"

namespace lumora::runtime::setup {

// From now on the process makes its files 0600 and its folders 0700, those
// of the libraries it uses (the database's) among them.
void keepNewFilesPrivate();

// Brings the folder and everything below it to those modes: a folder made
// by an older version, or copied in, stays the server's alone. Links are
// neither followed nor changed; `passOver` (the upload folder, which its
// own judgement walks) is neither entered nor changed, nor asked. Returns
// how many entries were changed.
int makePrivate(const std::filesystem::path& folder, const std::filesystem::path& passOver = {});

}  // namespace lumora::runtime::setup
