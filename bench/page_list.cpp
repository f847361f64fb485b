// Prints the address of every registered page, one a line, for the page
// bench (the same table the server and the page sweep use).
#include <iostream>

#include "libs/all_pages.h"
#include "runtime/frame/page_registry.h"

int main() {
  lumora::runtime::PageRegistry pages;
  lumora::libs::registerAllPages(pages);
  for (const auto* e : pages.all())
    std::cout << e->address << (e->kind == lumora::runtime::PageKind::Media ? " media" : "") << "\n";
  return 0;
}
