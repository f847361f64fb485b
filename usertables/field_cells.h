// How a stored value of a defined field is shown in the engine's lists and
// record detail: pictures through the picture page, e-mail addresses as
// mail links, download links (address, "+++", caption) as links when they
// are web or site addresses, list choices joined for reading. Every stored
// text is HTML-encoded.
#pragma once

#include <string>

#include "platform/db/db.h"

namespace lumora::usertables {

enum class ListJoin {
  Kept,       // the "&" between chosen items stays (the information-centre list)
  FullComma,  // "&" becomes "，" (the search results and the record detail)
};

struct CellStyle {
  ListJoin lists = ListJoin::FullComma;
  bool pictureAlt = false;  // the detail's "如果您看不到该图片..." text
};

// The markup of one value of the definition. `pictureSrc` is the address of
// the record's picture page for this field (used only for a picture).
std::string fieldValueHtml(const db::Row& definition, const Value& value, const std::string& pictureSrc,
                           const CellStyle& style = {});

// The picture page's address of one field of one record.
std::string pictureAddress(const std::string& tableKey, const std::string& type, const std::string& recordKey,
                           const std::string& zdmc);

}  // namespace lumora::usertables
