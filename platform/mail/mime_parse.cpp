// The MIME reader of fetched mail, on GMime.
#include "platform/mail/mime_parse.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace lumora::mail::mime {

namespace {

// Nested multiparts deeper than this are not walked: real mail nests a few
// levels, a hostile one could nest thousands.
constexpr int kMaxDepth = 32;

// Gives up one reference when a GPtr goes. Only pointers this code owns, such as those from the
// _new calls, belong in a GPtr; what the GMime getters return is borrowed from its parent, and
// wrapping it would release it twice.
template <class T>
struct Unref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GPtr = std::unique_ptr<T, Unref<T>>;

// GMime must be set up before any other call to it, and messages may be parsed on several threads;
// call_once makes later callers wait until the first has finished.
void initGmime() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

std::string lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char above 0x7F can be, hence the
  // cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The iconv name to read a declared charset with.
std::string decoderName(std::string_view charset) {
  // GB18030 contains GB2312 and GBK, so one decoder reads all these labels, also when a sender
  // used characters beyond the set it declared. A name that is not listed goes to the converter
  // unchanged.
  const std::string c = lower(charset);
  if (c == "gb2312" || c == "gbk" || c == "x-gbk" || c == "cp936" || c == "euc-cn" ||
      c == "gb_2312-80" || c == "x-euc-cn" || c == "gb18030" || c == "chinese")
    return "GB18030";
  if (c == "big5" || c == "x-x-big5" || c == "cn-big5" || c == "big-5") return "BIG5-HKSCS";
  if (c == "iso-8859-1" || c == "latin1" || c == "us-ascii" || c == "ascii" || c == "iso8859-1")
    return "WINDOWS-1252";  // what senders labelled Latin-1 really is
  if (c == "ks_c_5601-1987" || c == "euc-kr") return "CP949";
  return std::string(charset);
}

// All or nothing: an unknown charset, an invalid sequence or a character cut off at the end gives
// nullopt, which lets toUtf8 go on to its next guess.
std::optional<std::string> convert(std::string_view bytes, const std::string& from) {
  gsize written = 0;
  GError* error = nullptr;
  char* out = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", from.c_str(),
                        nullptr, &written, &error);
  if (!out) {
    g_clear_error(&error);
    return std::nullopt;
  }
  // The length comes from written, so zero bytes within the text do not cut it short.
  std::string result(out, written);
  g_free(out);
  return result;
}

bool isUtf8(std::string_view bytes) {
  // With a length given, g_utf8_validate also refuses zero bytes, so text holding one is not taken
  // as UTF-8.
  return g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
}

// Takes over a string allocated by GLib and frees it after copying; the pointer must not be used
// afterwards.
std::string fromGchar(char* text) {
  if (!text) return {};
  std::string s(text);
  g_free(text);
  return s;
}

// Writing the content wrapper undoes the transfer encoding, such as base64, but leaves the charset
// alone; walkPart converts text afterwards.
std::string decodedBytes(GMimePart* part) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (!content) return {};
  GPtr<GMimeStream> mem(g_mime_stream_mem_new());
  g_mime_data_wrapper_write_to_stream(content, mem.get());
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem.get()));
  // The byte array belongs to the stream, so its bytes are copied before mem is released.
  return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

// Writes the object as mail text again, headers included and transfer encodings kept, unlike
// decodedBytes.
std::string serialized(GMimeObject* object) {
  GPtr<GMimeStream> mem(g_mime_stream_mem_new());
  g_mime_object_write_to_stream(object, nullptr, mem.get());
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem.get()));
  return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

void appendText(std::string& to, const std::string& text) {
  // A message may carry several text parts; they are joined by one line feed, and an empty one
  // adds no blank line.
  if (!to.empty() && !text.empty()) to += "\n";
  to += text;
}

// Header text as the message gives it: encoded words decoded, raw 8-bit
// text read through the fallback charsets.
std::string headerText(const char* text) {
  if (!text) return {};
  const std::string s(text);
  return isUtf8(s) ? s : toUtf8(s, "");
}

// The subject with the blanks around its text kept, which the decoded
// value of GMime trims: the raw field unfolded, less the one blank that
// follows the colon.
std::string subjectOf(GMimeObject* message, GMimeParserOptions* options) {
  GMimeHeader* header = g_mime_header_list_get_header(g_mime_object_get_header_list(message), "Subject");
  const char* raw = header ? g_mime_header_get_raw_value(header) : nullptr;
  if (!raw) return {};
  std::string text;
  // Unfolding drops the line break but keeps the blank that begins the next line: " Hello\r\n
  // world" becomes " Hello world", and without its first blank "Hello world".
  for (const char* p = raw; *p; ++p)
    if (*p != '\r' && *p != '\n') text += *p;
  if (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
  // The options carry the fallback charsets for undeclared bytes, so parseMessage must set them
  // before it calls this.
  return headerText(fromGchar(g_mime_utils_header_decode_text(options, text.c_str())).c_str());
}

void walk(GMimeObject* object, ParsedMessage& out, int depth);

void walkPart(GMimePart* part, ParsedMessage& out) {
  // A part without a type is read as text/plain, the default of MIME.
  GMimeContentType* type = g_mime_object_get_content_type(GMIME_OBJECT(part));
  const std::string media = lower(type ? g_mime_content_type_get_media_type(type) : "text");
  const std::string sub = lower(type ? g_mime_content_type_get_media_subtype(type) : "plain");
  const char* name = g_mime_part_get_filename(part);
  // A file name is enough to make a part an attachment, so a named text file is not mixed into the
  // message body.
  const bool attached = g_mime_part_is_attachment(part) || (name && *name);
  if (media == "text" && (sub == "plain" || sub == "html") && !attached) {
    const char* charset = type ? g_mime_content_type_get_parameter(type, "charset") : nullptr;
    const std::string text = toUtf8(decodedBytes(part), charset ? charset : "");
    appendText(sub == "plain" ? out.textBody : out.htmlBody, text);
    return;
  }
  // Text of other subtypes, such as text/calendar, also ends up here, with its bytes in the
  // charset they came in. Without a file name the attachment's name is empty.
  out.attachments.push_back({headerText(name), decodedBytes(part)});
}

// Goes through the tree depth first, so texts and attachments come out in the order of the
// message. The top object has depth 0; one at depth 32 is still read, and one at 33 is dropped
// with all below it.
void walk(GMimeObject* object, ParsedMessage& out, int depth) {
  if (!object || depth > kMaxDepth) return;
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* multi = GMIME_MULTIPART(object);
    for (int i = 0, n = g_mime_multipart_get_count(multi); i < n; ++i)
      walk(g_mime_multipart_get_part(multi, i), out, depth + 1);
    return;
  }
  if (GMIME_IS_MESSAGE_PART(object)) {
    // A forwarded message travels on as a file of its own.
    GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
    if (!inner) return;
    const char* name = g_mime_object_get_content_disposition_parameter(object, "filename");
    // The inner message is written out whole and not walked, so its text and attachments do not
    // mix with those of the outer one.
    out.attachments.push_back({name && *name ? name : "message.eml", serialized(GMIME_OBJECT(inner))});
    return;
  }
  if (GMIME_IS_PART(object)) walkPart(GMIME_PART(object), out);
}

// Flattens groups, so the members of a named group are listed like single recipients; the display
// names are dropped.
void addresses(InternetAddressList* list, std::vector<std::string>& out, int depth = 0) {
  if (!list || depth > 4) return;
  for (int i = 0, n = internet_address_list_length(list); i < n; ++i) {
    InternetAddress* a = internet_address_list_get_address(list, i);
    if (INTERNET_ADDRESS_IS_GROUP(a)) {
      addresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a)), out, depth + 1);
    } else if (INTERNET_ADDRESS_IS_MAILBOX(a)) {
      const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a));
      if (addr && *addr) out.emplace_back(addr);
    }
  }
}

// Passes over groups without looking into them. The mailbox returned still belongs to the list and
// lasts no longer than it.
InternetAddressMailbox* firstMailbox(InternetAddressList* list) {
  if (!list) return nullptr;
  for (int i = 0, n = internet_address_list_length(list); i < n; ++i) {
    InternetAddress* a = internet_address_list_get_address(list, i);
    if (INTERNET_ADDRESS_IS_MAILBOX(a)) return INTERNET_ADDRESS_MAILBOX(a);
  }
  return nullptr;
}

// X-Priority "1 (Highest)" first; then the words of the other two headers.
int priorityOf(GMimeObject* message) {
  if (const char* x = g_mime_object_get_header(message, "X-Priority")) {
    std::string_view v(x);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    // One digit decides, so "1 (Highest)" gives 1; a value that starts with anything else leaves
    // the choice to the headers below.
    if (!v.empty() && v.front() >= '1' && v.front() <= '5') return v.front() - '0';
  }
  for (const char* h : {"X-MSMail-Priority", "Importance", "Priority"}) {
    const char* v = g_mime_object_get_header(message, h);
    if (!v) continue;
    const std::string w = lower(v);
    if (w.find("high") != std::string::npos || w.find("urgent") != std::string::npos) return 1;
    if (w.find("low") != std::string::npos || w.find("non-urgent") != std::string::npos) return 5;
  }
  // With no usable header the priority is 3, the middle of the range.
  return 3;
}

}  // namespace

// Goes from the strictest reading to the loosest: the declared charset, UTF-8, GB18030, then
// ISO-8859-1, which accepts any byte and so must be last. The bytes D6 D0 are invalid as UTF-8 and
// are read as one Chinese character by GB18030; a lone E9 fails there too and becomes "é".
std::string toUtf8(std::string_view bytes, std::string_view charset) {
  if (!charset.empty()) {
    const std::string name = decoderName(charset);
    // Bytes declared as UTF-8 but not valid are not given up; they go on to the guesses below.
    if (lower(name) == "utf-8" || lower(name) == "utf8") {
      if (isUtf8(bytes)) return std::string(bytes);
    } else if (auto text = convert(bytes, name)) {
      return *text;
    }
  }
  if (isUtf8(bytes)) return std::string(bytes);
  if (auto text = convert(bytes, "GB18030")) return *text;
  return convert(bytes, "ISO-8859-1").value_or("");
}

std::optional<ParsedMessage> parseMessage(std::string_view raw) {
  initGmime();
  GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.data(), raw.size()));
  GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  // The parser options are no GObject, so they have their own free function instead of a GPtr.
  std::unique_ptr<GMimeParserOptions, void (*)(GMimeParserOptions*)> options(
      g_mime_parser_options_new(), g_mime_parser_options_free);
  // Undeclared 8-bit headers: mostly Chinese mail clients, then Latin-1.
  const char* fallback[] = {"UTF-8", "GB18030", "ISO-8859-1", nullptr};
  // The options must be complete before the message is constructed, as the parser reads the
  // headers with them.
  g_mime_parser_options_set_fallback_charsets(options.get(), fallback);
  g_mime_parser_options_set_rfc2047_compliance_mode(options.get(), GMIME_RFC_COMPLIANCE_LOOSE);
  g_mime_parser_options_set_address_compliance_mode(options.get(), GMIME_RFC_COMPLIANCE_LOOSE);
  g_mime_parser_options_set_parameter_compliance_mode(options.get(), GMIME_RFC_COMPLIANCE_LOOSE);
  GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), options.get()));
  if (!message) return std::nullopt;

  ParsedMessage out;
  GMimeObject* whole = GMIME_OBJECT(message.get());
  out.subject = subjectOf(whole, options.get());
  GMimeObject* body = g_mime_message_get_mime_part(message.get());
  // Stands when the message has no body or its body names no type.
  out.contentType = "text/plain";
  if (body) {
    if (GMimeContentType* type = g_mime_object_get_content_type(body)) {
      const char* media = g_mime_content_type_get_media_type(type);
      const char* sub = g_mime_content_type_get_media_subtype(type);
      if (media && sub) out.contentType = std::string(media) + "/" + sub;
    }
  }
  walk(body, out, 0);
  if (InternetAddressMailbox* from = firstMailbox(g_mime_message_get_from(message.get()))) {
    // A sender without a display name gives a null here, which headerText turns into an empty
    // text.
    out.fromName = headerText(internet_address_get_name(INTERNET_ADDRESS(from)));
    if (const char* addr = internet_address_mailbox_get_addr(from)) out.from = addr;
  }
  addresses(g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_TO), out.to);
  addresses(g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_CC), out.cc);
  out.priority = priorityOf(whole);
  // Without a date in the message, out.date keeps its initial value.
  if (GDateTime* date = g_mime_message_get_date(message.get())) out.date = g_date_time_to_unix(date);
  return out;
}

}  // namespace lumora::mail::mime
