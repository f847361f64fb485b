// The kinds of material bills (CS_MaterialVar.OutOrIn) and how the pages
// name them: the request word, the letter before a bill number and the
// names the lists and forms show.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumora::materials {

struct BillKind {
  std::string_view code;      // OutOrIn: "1", "0", "3", "5"
  std::string_view word;      // Target: "in", "out", "trans"; "" for applications
  std::string_view letter;    // "R", "C", "Z", "S"
  std::string_view listName;  // the finance lists' name: "入库单", "出库单", "转移单", "申请单"
  std::string_view title;     // the bill pages' heading: "入 库 单", "出 库 单", "转 库 单"
};

inline constexpr BillKind kStockIn{"1", "in", "R", "入库单", "入 库 单"};
inline constexpr BillKind kStockOut{"0", "out", "C", "出库单", "出 库 单"};
inline constexpr BillKind kTransfer{"3", "trans", "Z", "转移单", "转 库 单"};
inline constexpr BillKind kApplication{"5", "", "S", "申请单", ""};

// The kind of a stored OutOrIn; nullopt for any other text.
std::optional<BillKind> kindOfCode(std::string_view code);

// The kind a request word names, compared exactly ("in", "out", "trans").
std::optional<BillKind> kindOfWord(std::string_view word);

// The kind a bill form stores: stock-in for "in", stock-out for any other word.
BillKind storedKindOf(std::string_view target);

// A bill number as the pages show it: the kind's letter and the number ("R12").
std::string billNumber(const BillKind& kind, std::string_view orderCode);

// The prefixed number as a link that opens the bill display of the bill in
// a pop-up and leaves the list in place; the kind must have a word. The
// link text is pad (markup: "&nbsp;" or nothing), the prefixed number, the
// mark (text: "(c)") and pad again.
std::string billDisplayLink(const BillKind& kind, std::string_view orderCode, std::string_view pad = {},
                            std::string_view mark = {});

}  // namespace lumora::materials
