// Prints the address of every registered page, one a line, with its kind
// after it unless it is an ordinary page ("/book/Book_List.asp view"), for
// the page bench and the browser crawl of pop-up windows (the same table the
// server and the page sweep use).
#include <iostream>

#include "libs/all_pages.h"
#include "runtime/frame/page_registry.h"

namespace {

const char* suffixOf(lumora::runtime::PageKind kind) {
  using lumora::runtime::PageKind;
  switch (kind) {
    case PageKind::Document: return "";
    case PageKind::Media: return " media";
    case PageKind::Script: return " script";
    case PageKind::SignIn: return " signin";
    case PageKind::View: return " view";
  }
  return "";
}

}  // namespace

int main() {
  lumora::runtime::PageRegistry pages;
  lumora::libs::registerAllPages(pages);
  for (const auto* e : pages.all()) std::cout << e->address << suffixOf(e->kind) << "\n";
  return 0;
}
