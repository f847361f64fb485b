// The texts a posted key can arrive as, for the key tables of page tests:
// a record stored under the widest key a link sends, and each text with
// whether it names that record. A text that does not must reach no other
// record, least of all the one its first 18 digits name.
#pragma once

#include <string>
#include <vector>

namespace lumora::testkit {

inline constexpr long long kWidestKey = 123456789012345678LL;

// How the page reads the key: as links write it (digits only, at most 18),
// as a form value (blanks around dropped), or as a signed number (blanks
// and a "+" taken, as many leading zeros as come).
enum class Reading { Link, Form, Signed };

struct KeyText {
  const char* name;
  std::string text;
  bool names;  // the text names the record stored under kWidestKey
};

inline std::vector<KeyText> keyTexts(Reading reading) {
  const std::string key = std::to_string(kWidestKey);
  const bool signedNumber = reading == Reading::Signed;
  return {
      {"the widest key", key, true},
      {"19 digits", key + "9", false},
      {"a leading zero past the width", "0" + key, signedNumber},
      {"one past the widest", "1000000000000000000", false},
      {"past 64 bits", "99999999999999999999999", false},
      {"a plus", "+" + key, signedNumber},
      {"a minus", "-" + key, false},
      {"blanks around", " " + key + " ", reading != Reading::Link},
      {"a fraction", key + ".0", false},
  };
}

}  // namespace lumora::testkit
