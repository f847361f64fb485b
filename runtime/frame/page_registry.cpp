// The table of page classes by identifier and by address.
#include "runtime/frame/page_registry.h"

#include <stdexcept>

namespace lumora::runtime::frame {

// Keeps page entries in one owning vector and indexes them by two maps of plain pointers, one by
// identifier and one by address. Lookups go through those maps and give null for an unknown key,
// while all() hands out the entries in the order they were added. Stored files have two further
// lists under one shared set of names; adding a listing without picture sources also extends one
// UNION ALL statement, whose rows lead back to the listing by its place.
void PageRegistry::add(std::string progId, std::string address, Factory make, PageKind kind, Reach reach) {
  const auto dot = progId.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == progId.size())
    throw std::logic_error("malformed page identifier: " + progId);
  // All checks stand before the first change, so a refused page leaves the table as it was.
  if (byProgId_.count(progId)) throw std::logic_error("duplicate page identifier: " + progId);
  if (!address.empty() && address.front() != '/')
    throw std::logic_error("page address must start with '/': " + address);
  if (!address.empty() && byAddress_.count(address))
    throw std::logic_error("duplicate page address: " + address);
  auto e = std::make_unique<Entry>();
  // Both parts must be cut before progId is moved away below. The first dot splits: "A.B.C" gives
  // library "A" and class "B.C".
  e->library = progId.substr(0, dot);
  e->className = progId.substr(dot + 1);
  e->progId = std::move(progId);
  e->address = std::move(address);
  e->kind = kind;
  e->reach = reach;
  e->make = std::move(make);
  byProgId_[e->progId] = e.get();
  if (!e->address.empty()) byAddress_[e->address] = e.get();
  entries_.push_back(std::move(e));
}

void PageRegistry::checkFileRuleName(const std::string& name) const {
  for (const auto& l : fileListings_)
    if (l.name == name) throw std::logic_error("duplicate file rule: " + name);
  for (const auto& r : fileRules_)
    if (r.name == name) throw std::logic_error("duplicate file rule: " + name);
}

void PageRegistry::addFileListing(std::string name, FileListing listing) {
  checkFileRuleName(name);
  if (listing.columns.size() > 3) throw std::logic_error("a file listing hands on three columns at most: " + name);
  // A picture listing takes a place but adds no branch, so the numbers may have gaps: plain,
  // picture, plain gives branches 0 and 2.
  if (!listing.pictureSources.empty()) {
    fileListings_.push_back({std::move(name), std::move(listing)});
    return;
  }
  // Every branch gives the same columns as text, so that both engines
  // accept the union whatever the listed columns' types.
  std::string branch = "SELECT " + std::to_string(fileListings_.size()) + " AS Listing";
  for (std::size_t i = 0; i < 3; ++i)
    branch += ", CAST(" + (i < listing.columns.size() ? listing.columns[i] : std::string("NULL")) + " AS TEXT) AS V" +
              std::to_string(i + 1);
  // The name as the row spells it: the database finds it in any letter case.
  branch += ", CAST(" + listing.nameColumn + " AS TEXT) AS Spelling";
  branch += " FROM " + listing.from + " WHERE " + listing.nameColumn + " = ?";
  // The brackets keep an OR inside the condition from getting round the name test.
  if (!listing.condition.empty()) branch += " AND (" + listing.condition + ")";
  fileListingSql_ += (fileListingSql_.empty() ? "" : " UNION ALL ") + branch;
  ++fileListingParameters_;
  // This comes last: the branch takes its number from the size before the push, and its text from
  // the listing before the move.
  fileListings_.push_back({std::move(name), std::move(listing)});
}

void PageRegistry::addFileRule(std::string name, FileRule rule) {
  checkFileRuleName(name);
  fileRules_.push_back({std::move(name), std::move(rule)});
}

const PageRegistry::Entry* PageRegistry::byAddress(std::string_view path) const {
  const auto it = byAddress_.find(path);
  return it == byAddress_.end() ? nullptr : it->second;
}

const PageRegistry::Entry* PageRegistry::byProgId(std::string_view progId) const {
  const auto it = byProgId_.find(progId);
  return it == byProgId_.end() ? nullptr : it->second;
}

std::vector<const PageRegistry::Entry*> PageRegistry::all() const {
  std::vector<const Entry*> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.get());
  return out;
}

}  // namespace lumora::runtime::frame
