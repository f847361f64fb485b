// The table of page classes: programmatic identifier ("QuellinSystemTwo.
// PQlogin") to factory, and address ("/login.asp", any letter case) to
// identifier. Each module fills it from its pages_<library>.cpp.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::inline frame {

enum class PageKind {
  Document,  // an ordinary page
  Media,     // streams a picture or media: may be loaded by <img>/<video>
};

class PageRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Page>()>;
  struct Entry {
    std::string progId;     // "QuellinSystemTwo.PQlogin"
    std::string library;    // "QuellinSystemTwo"
    std::string className;  // "PQlogin"
    std::string address;    // "/login.asp"; empty for classes no address maps to
    PageKind kind = PageKind::Document;
    Factory make;
  };

  template <class P>
  void add(std::string progId, std::string address, PageKind kind = PageKind::Document) {
    add(std::move(progId), std::move(address), [] { return std::make_unique<P>(); }, kind);
  }
  // Throws std::logic_error on a duplicate identifier or address (letter
  // case ignored) or a malformed identifier.
  void add(std::string progId, std::string address, Factory make,
           PageKind kind = PageKind::Document);

  const Entry* byAddress(std::string_view path) const;
  const Entry* byProgId(std::string_view progId) const;
  std::vector<const Entry*> all() const;

 private:
  std::vector<std::unique_ptr<Entry>> entries_;
  std::map<std::string, const Entry*, ILess> byAddress_;
  std::map<std::string, const Entry*, ILess> byProgId_;
};

}  // namespace lumora::runtime::inline frame
