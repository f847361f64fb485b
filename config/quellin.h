// The configuration component PQQuellin.quellin: hands the connection text
// kept in the registry store to the pages and the tools. Stateless: every
// call reads the store again.
#pragma once

#include <filesystem>
#include <string>

#include "platform/value/value.h"

namespace lumora::config {

inline constexpr const char* kQuellinKey = "HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\";

class quellin {
 public:
  // root: the registry store's folder (RegistryStore::defaultRoot() by default).
  quellin();
  explicit quellin(std::filesystem::path root);

  // Each reads its value; a protected value is returned unprotected, a plain
  // one unchanged. A missing value fails with VbError (the caller reports it).
  std::string ConnectString() const;
  std::string DataSource() const;
  std::string UserName() const;
  std::string PassWord() const;
  Value GetAuthor() const;
  Value GetVersion() const;

  // Used by the set-up tool: stores the connection text protected.
  void writeConnectString(const std::string& text) const;

 private:
  std::string readValue(const char* name) const;
  std::filesystem::path root_;
};

}  // namespace lumora::config
