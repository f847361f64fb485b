// The files the databases list, by the listings the pages register: what a
// backup must find in the upload folder (Options::listedUploads).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lumora::backup {

std::function<std::vector<std::string>(const std::string& connectString)> listedUploadsOfThePages();

}  // namespace lumora::backup
