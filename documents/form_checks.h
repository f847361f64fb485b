// The checks the official-document administration forms make in the
// browser, made again by their save pages for posts that did not come
// through the form.
#pragma once

#include <string_view>

namespace lumora::documents {

enum class OrderCheck { Ok, Empty, NotNumber, Negative };

struct OrderNumber {
  OrderCheck check = OrderCheck::Empty;
  long long value = 0;  // the whole part, when check is Ok
};

// An order number as the forms accept it: blanks around, an optional sign,
// digits and an optional fraction, which is dropped as the form's parseInt
// drops it ("1.5" is 1). Empty text, other characters or more than nine
// digits are refused, and so is a value below 0.
OrderNumber readOrderNumber(std::string_view text);

// The length a text field's maxlength counts: characters, not bytes.
std::size_t characterCount(std::string_view text);

}  // namespace lumora::documents
