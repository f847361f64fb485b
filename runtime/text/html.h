// Encoders for values written into HTML, script strings and addresses. Text
// from the request or the database passes through one of these; markup a
// page writes itself does not.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/value/value.h"
#include "runtime/text/namespace.h"

namespace lumora::html {

// Element content: & < > " become entities (the server's HTMLEncode); all
// else, Chinese included, passes unchanged.
std::string text(std::string_view raw);
inline std::string text(const char* raw) { return text(std::string_view(raw)); }
inline std::string text(const std::string& raw) { return text(std::string_view(raw)); }
inline std::string text(const Value& v) { return text(std::string_view(v.toText())); }

// A quoted attribute value: as text(), and ' as well.
std::string attr(std::string_view raw);
inline std::string attr(const char* raw) { return attr(std::string_view(raw)); }
inline std::string attr(const std::string& raw) { return attr(std::string_view(raw)); }
inline std::string attr(const Value& v) { return attr(std::string_view(v.toText())); }

// text(raw) added to out: for a page that writes many rows into one buffer.
void appendText(std::string& out, std::string_view raw);
// text(raw) written at `to`, which has room for kTextGrowth bytes a byte of
// raw; returns the end.
inline constexpr std::size_t kTextGrowth = 6;
char* putText(char* to, std::string_view raw);

}  // namespace lumora::html

namespace lumora::js {

// The inside of a JavaScript string literal in either quote: backslash,
// quotes, line ends, "<" and "&" escaped, so "</script>" cannot close the
// script element.
std::string str(std::string_view raw);
inline std::string str(const char* raw) { return str(std::string_view(raw)); }
inline std::string str(const std::string& raw) { return str(std::string_view(raw)); }
inline std::string str(const Value& v) { return str(std::string_view(v.toText())); }

}  // namespace lumora::js

namespace lumora::url {

// A query-string value: UTF-8 percent-encoded, blanks as "+".
std::string param(std::string_view raw);
inline std::string param(const char* raw) { return param(std::string_view(raw)); }
inline std::string param(const std::string& raw) { return param(std::string_view(raw)); }
inline std::string param(const Value& v) { return param(std::string_view(v.toText())); }
// param(raw) added to out.
void appendParam(std::string& out, std::string_view raw);
// param(raw) written at `to`, which has room for kParamGrowth bytes a byte
// of raw; returns the end.
inline constexpr std::size_t kParamGrowth = 3;
char* putParam(char* to, std::string_view raw);

}  // namespace lumora::url

namespace lumora::like {

// A piece of a LIKE pattern that matches the text itself: '%', '_', '['
// and the escape character '\' are escaped, for use with ESCAPE '\'.
std::string literal(std::string_view text);

}  // namespace lumora::like
