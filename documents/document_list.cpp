// What the lists of official documents share.
#include "documents/document_list.h"

namespace lumora::documents {

std::string priorityIcon(std::string_view degree) {
  if (degree == "A") return "<img src=\"images/important.GIF\" alt=\"非常紧急\">";
  if (degree == "B") return "<img src=\"images/limportant.GIF\" alt=\"紧急\">";
  if (degree == "C") return "<img src=\"images/normal.GIF\" alt=\"一般\">";
  return {};
}

}  // namespace lumora::documents
