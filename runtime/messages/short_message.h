// The short-message store: the stored layout of an OA_ShortMsg row (header
// line, CR, body, CR), its time stamp, the body of a composed message and
// the emoticon conversion the readers apply. The message windows, the forum,
// the meeting notices and the document library all write through it, so
// every row reads the same to the monitor, the popup and the history.
#pragma once

#include <string>
#include <string_view>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/messages/namespace.h"

namespace lumora::runtime::messages::shortmsg {

// "2004-8-1 9：08": month, day and hour without a leading zero, the minute
// with two digits, joined by the full-width colon (U+FF1A).
std::string stamp(const Date& when);

// Who wrote the row; each writer has its own header form.
enum class Header {
  OneToOne,   // （stamp） sender 对 recipient 说：
  Broadcast,  // the same, marked 【多点传播】
  ForumReply, // (stamp with ":") sender 对 recipient 说：
  Notice,     // meeting and new-document notices, marked 【系统信息】
};

// The header line; both names are HTML-escaped as they enter the text.
std::string header(Header kind, const Date& when, std::string_view senderName,
                   std::string_view recipientName);

// The composer's choices as posted (trimmed); an empty value means none.
struct Font {
  std::string face, color, size;
  bool bold = false, italic = false, underline = false;
};

// The body of a composed message: one font element around the typed text,
// with "<", ">" and "'" escaped and every CR turned into "<br>" (line feeds
// and "&" stay, so the code "&)" survives). A size that is not a number
// throws the type-mismatch error before anything is stored.
std::string body(const Font& font, std::string_view typed);

// The stored text: header, CR, body, CR.
std::string content(std::string_view headerLine, std::string_view body);

// One row to store; IsLooked starts "0" and ISDelete takes the column's
// default, which marks neither side as having cleared it.
struct Message {
  std::string sender, receiver, content, sendDate;
};
// Appends the row and returns its key.
Value store(db::Connection& db, const Message& m);

// What a media address may point at.
struct MediaPolicy {
  std::string siteHost;  // this site's host as the browser names it ("host:port")
};

// The reader's conversion of a stored content: in the message text after
// the header line (none in a notice, whose text is the system's own, not
// typed), the 29 emoticon codes become pictures in their fixed
// order, and "[mu]address[/mu]" becomes an embedded player when the
// address may be played (isMediaAddress). Tags and character
// entities are never matched, so markup and escaped text stay whole; a
// media marker without its partner, or with an address of this site's
// pages, stays as text.
std::string changeimg(std::string_view stored, const MediaPolicy& media);

}  // namespace lumora::runtime::messages::shortmsg
