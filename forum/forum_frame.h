// The frame every forum page writes in pieces: head, heading, navigation,
// function bar, full-text search box, new-topic button, empty-result box,
// and the face icons with their picker.
#pragma once

#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace lumora::forum {

struct HeadOptions {
  std::string title;             // "BBS论坛", "BBS论坛-文章阅读", ...
  bool noCache = true;           // Hot.asp writes no no-cache meta
  std::string_view sheetBase = "../";  // search.asp links the forum's own sheets
  std::string beforeSheets = {};      // scripts between the meta elements and the sheets
  std::string afterSheets = {};       // scripts after type.js
};

// The document head, the body and the opening of the centred division.
std::string head(const HeadOptions& o);
// The end of the division and the document.
std::string foot();

enum class Blanks { Lead, None };
// The bold orange heading after a line break; text is markup the page made.
std::string heading(std::string_view text, Blanks blanks = Blanks::Lead);
// "【" board "】论坛", the board name encoded.
std::string boardHeading(std::string_view boardName);

// The three navigation links in their centred cell.
std::string navigationLinks();
// A one-row table whose cells before the links are `before` (markup).
std::string navigation(std::string_view width, std::string_view before);

// The row "[论坛功能区]" with the four ranking links.
std::string functionBar();
// The full-text search form `form1`.
std::string searchBox();
// The new-topic image linking to Post.asp with `param` (TypeNo or typeno).
std::string newTopicButton(std::string_view param, std::string_view board);
// The framed message box of an empty list.
std::string emptyBox(std::string_view message);
inline constexpr std::string_view kNoTopics = "很抱歉！暂时没有满足条件的论坛主题信息！";
inline constexpr std::string_view kNoUsers = "很抱歉！暂时没有满足条件的用户信息！";

// OpenSmallWindows(strURL): the short-message window, 404 by 205.
extern const std::string_view kSmallWindowScript;
// The javascript: address that opens the short-message window for a
// person; name and account are encoded for the address, then for the
// script string (the caller encodes the whole for its attribute).
std::string shortMessageHref(const Value& name, const Value& account);

// check_str of the new-topic and reply forms: the subject (when asked)
// and the message must not be empty.
enum class SubjectCheck { Yes, No };
std::string checkStrScript(SubjectCheck subject);

// The face picker of the new-topic and reply forms, 0 checked.
std::string facePicker();
// The icon of a stored face with a blank after it; "" for empty, null, 0
// or a number without an icon.
std::string faceIcon(const Value& storedFace);

}  // namespace lumora::forum
