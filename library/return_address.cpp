// The return addresses of the library's save and delete pages.
#include "library/return_address.h"

namespace lumora::library {
namespace {

// The lists of the library, as they name themselves in CurrentURL.
constexpr std::string_view kLists[] = {"Book_List.asp",         "Book_BorrowList.asp", "Book_ReplyList.asp",
                                       "Book_LendList.asp",     "BOOK_ReturnList.asp", "BOOK_UserSearch.asp"};

bool isList(std::string_view page) {
  for (const std::string_view l : kLists)
    if (iequals(page, l)) return true;
  return false;
}

}  // namespace

std::string listPage(runtime::PageContext& ctx, std::string_view own) {
  const std::string kept = ctx.session.get("CurrentURL").toText();
  return isList(kept) ? kept : std::string(own);
}

std::string listAddress(runtime::PageContext& ctx, std::string_view own) {
  const std::string kept = ctx.session.get("PQCUrrentURL").toText();
  constexpr std::string_view kFolder = "book/";
  if (kept.size() > kFolder.size() && iequals(std::string_view(kept).substr(0, kFolder.size()), kFolder) &&
      isList(std::string_view(kept).substr(kFolder.size())))
    return kept;
  return std::string(own);
}

}  // namespace lumora::library
