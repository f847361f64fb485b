// The folders the server serves, recorded in the registry store at each
// start so that the backup tool saves exactly those.
#pragma once

#include <filesystem>

#include "runtime/setup/namespace.h"

namespace lumora::runtime::setup {

// Writes syspath (the data folder) and the store's own path when the store
// has none, and the upload and web folders when they differ from what is
// stored; an upload folder that is <syspath>/file is not written, and one
// stored before is removed.
void recordServerFolders(const std::filesystem::path& registryRoot, const std::filesystem::path& dataFolder,
                         const std::filesystem::path& uploadFolder, const std::filesystem::path& webFolder);

}  // namespace lumora::runtime::setup
