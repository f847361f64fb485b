// The text form of the chat rooms' shared values: records of fields, any
// text surviving a round trip.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumora::chat {

using Record = std::vector<std::string>;

std::string packRecords(const std::vector<Record>& records);
std::vector<Record> unpackRecords(std::string_view packed);
// The field of a record, empty when the record is shorter.
std::string fieldOf(const Record& r, std::size_t i);

}  // namespace lumora::chat
