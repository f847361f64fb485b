// The frame of the materials pop-up forms (class, material and store-room
// editors): the white body, the form `form1` posting to its own page, the
// framed fieldset with its orange legend and the light table inside; and
// its end with the submit and close buttons.
#pragma once

#include <string>
#include <string_view>

namespace lumora::materials {

struct PopupForm {
  std::string_view action;    // the form's address
  std::string_view onsubmit;  // the check run before the post; "" for none
  std::string_view legend;
  std::string_view bodyExtra = {};       // more attributes of the body
  std::string_view fieldsetStyle = {};   // more style of the fieldset
  std::string_view tableAttributes = "cellpadding=\"4\"";
};

// From <body> to the opening of the table.
std::string popupFormStart(const PopupForm& form);

// The button row over `columns` cells, then the end of the table, the
// fieldset, the form and the page.
struct PopupButtons {
  std::string_view submitLabel = "提交";
  std::string_view closeName = "btnclose";
  int columns = 2;
};
std::string popupFormEnd(const PopupButtons& buttons);

}  // namespace lumora::materials
