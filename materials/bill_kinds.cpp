// Bill kinds by code and by word.
#include "materials/bill_kinds.h"

#include "runtime/text/html.h"

namespace lumora::materials {

// The match is exact, and an unknown code gives nullopt. The kind is returned as a copy, since the
// braced list lives only as long as the loop.
std::optional<BillKind> kindOfCode(std::string_view code) {
  for (const BillKind& k : {kStockIn, kStockOut, kTransfer, kApplication})
    if (k.code == code) return k;
  return std::nullopt;
}

// Applications are left out: their word gives nullopt here, although kindOfCode finds them by
// code.
std::optional<BillKind> kindOfWord(std::string_view word) {
  for (const BillKind& k : {kStockIn, kStockOut, kTransfer})
    if (k.word == word) return k;
  return std::nullopt;
}

// Any word other than "in" counts as stock-out, even an unknown or empty one; kindOfWord is the
// lookup that can refuse a word.
BillKind storedKindOf(std::string_view target) { return target == "in" ? kStockIn : kStockOut; }

std::string billNumber(const BillKind& kind, std::string_view orderCode) {
  return std::string(kind.letter) + std::string(orderCode);
}

// The address sits in a script string inside an HTML attribute, so it is escaped from the inside
// out: url::param, js::str, then html::attr. `pad` is written as markup on both sides of the
// number, while `mark` is escaped with it as text.
std::string billDisplayLink(const BillKind& kind, std::string_view orderCode, std::string_view pad,
                            std::string_view mark) {
  const std::string address = "MaterialOrderDis.asp?OrderCode=" + url::param(orderCode) +
                              "&target=" + std::string(kind.word) + "&source=display";
  return "<a href=\"#\" onclick=\"" +
         html::attr("window.open('" + js::str(address) +
                    "','','resizable=yes,top=100,left=120, width=600, height=350, scrollbars=yes, toolbar=no'); "
                    "return false;") +
         "\">" + std::string(pad) + html::text(billNumber(kind, orderCode) + std::string(mark)) + std::string(pad) +
         "</a>";
}

}  // namespace lumora::materials
