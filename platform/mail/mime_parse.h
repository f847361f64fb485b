// The MIME reader of fetched mail: one raw message (as a POP3 server hands
// it over) becomes its header values, bodies and attachments, all text in
// UTF-8 whatever charset the sender used. Used by the POP3 receiving page.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::mail::mime {

struct ParsedAttachment {
  std::string name;     // the file name the sender gave, decoded; may be empty or hold folders
  std::string content;  // the decoded bytes
};

struct ParsedMessage {
  std::string subject;
  // The media type of the whole message as written ("text/plain",
  // "multipart/Mixed"), without parameters; "text/plain" when none is given.
  std::string contentType;
  std::string textBody, htmlBody;  // the first inline plain and HTML texts, later ones appended
  std::string fromName, from;
  std::vector<std::string> to, cc;  // addresses only, groups flattened
  int priority = 3;                 // 1 most urgent to 5; 3 when the message names none
  std::optional<std::time_t> date;  // none when the Date header is missing or unreadable
  std::vector<ParsedAttachment> attachments;  // in the order they stand in the message
};

// Parses one message; nullopt only when the text holds no message at all.
std::optional<ParsedMessage> parseMessage(std::string_view raw);

// Bytes in the named charset as UTF-8. The common Chinese names are read
// as their GB18030 and Big5-HKSCS supersets, which senders really use. An
// empty, unknown or wrong charset falls back to UTF-8 when the bytes are
// valid UTF-8, then GB18030, then ISO-8859-1, so the result is always text.
std::string toUtf8(std::string_view bytes, std::string_view charset);

}  // namespace lumora::mail::mime
