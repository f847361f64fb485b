// The files the databases list, by the listings the pages register: what a
// backup must find in the upload folder (Options::listedUploads).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lumora::db {
class Connection;
}

namespace lumora::backup {

std::function<std::vector<std::string>(db::Connection& conn, const std::string& database)> listedUploadsOfThePages();

// The records that list each name, by the same listings (Options::listingRecords).
std::function<std::map<std::string, std::vector<std::string>>(db::Connection& conn, const std::string& database,
                                                              const std::vector<std::string>& names)>
listingRecordsOfThePages();

}  // namespace lumora::backup
