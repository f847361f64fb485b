// Request lookup and decoding, Response redirects and content types, and
// Server.MapPath / HTMLEncode.
#include "platform/http/server_objects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace lumora {
namespace {

namespace fs = std::filesystem;

// Names overlap between the sources on purpose: "a" is in the query and the form, "g" in the form
// and a cookie, "e" in the form alone and "h" in a cookie alone. The value a lookup returns
// therefore shows which source answered, so keep these overlaps when adding fields.
Request formRequest() {
  Request::Init init;
  init.method = "POST";
  init.path = "/helpdesk/qa_list.asp";
  // "d" carries two bytes of a three-byte UTF-8 character, and "bare" has no "=" at all. The
  // ServerVariables test repeats this string in its raw form, so a change here must be made there
  // too.
  init.rawQuery = "a=1&A=2&b=%E4%B8%AD&c=%ZZ50%&d=%E4%B8&f=x+y&empty=&bare";
  init.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=UTF-8"},
                  {"Cookie", "g=7; h=%E4%B8%AD"},
                  {"User-Agent", "test-agent"},
                  {"X-Forwarded-For", "1.2.3.4"},
                  {"Referer", "http://host/prev.asp"}};
  // These are 34 bytes, and no Content-Length header is set above, so the CONTENT_LENGTH of 34
  // expected below is counted from this body. Changing the body changes that number.
  init.body = "a=form&e=5&E=6&g=formg&chk=1&chk=3";
  init.remoteAddr = "10.1.2.3";
  init.serverName = "oa.example:8080";
  init.serverPort = 8080;
  return Request(std::move(init));
}

TEST(Request, LooksUpByNameInOrder) {
  const Request req = formRequest();
  struct Case {
    const char* name;
    const char* expected;  // nullptr: Empty
  } cases[] = {
      {"a", "1, 2"},                         // query first, repeated names joined
      {"e", "5, 6"},                         // then the form; names case-blind
      {"E", "5, 6"},
      {"chk", "1, 3"},
      {"b", "中"},                           // UTF-8 decoding
      {"c", "%ZZ50%"},                       // bad escapes kept as they stand
      {"d", "\xEF\xBF\xBD"},                 // a cut UTF-8 sequence
      {"f", "x y"},
      {"g", "formg"},                        // the form before cookies
      {"h", "中"},                           // cookies
      {"empty", ""},
      {"bare", ""},
      {"REMOTE_ADDR", "10.1.2.3"},           // then server variables
      {"remote_addr", "10.1.2.3"},
      {"HTTP_USER_AGENT", "test-agent"},
      {"missing", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Value v = req[c.name];
    if (!c.expected) {
      // A name found nowhere gives the Empty value, which is not the same as the empty text that
      // "empty" and "bare" give. The null pointer in the table keeps the two apart.
      EXPECT_TRUE(v.isEmpty());
    } else {
      EXPECT_EQ(v.toText(), c.expected);
    }
  }
  // A single collection does not fall through to the others: "e" is a form field, so the query
  // alone has nothing for it.
  EXPECT_TRUE(req.queryString()["e"].isEmpty());
  // The form's own "a" can be reached only through form(), because the lookup by name stops at the
  // query and answers "1, 2".
  EXPECT_EQ(req.form()["a"].toText(), "form");
  EXPECT_TRUE(req["empty"].looseEquals(Value("")));
}

TEST(Request, ServerVariables) {
  const Request req = formRequest();
  const std::pair<const char*, const char*> cases[] = {
      {"REMOTE_ADDR", "10.1.2.3"},
      {"SERVER_NAME", "oa.example:8080"},
      {"SERVER_PORT", "8080"},
      {"URL", "/helpdesk/qa_list.asp"},
      {"PATH_INFO", "/helpdesk/qa_list.asp"},
      {"QUERY_STRING", "a=1&A=2&b=%E4%B8%AD&c=%ZZ50%&d=%E4%B8&f=x+y&empty=&bare"},
      {"REQUEST_METHOD", "POST"},
      {"CONTENT_TYPE", "application/x-www-form-urlencoded; charset=UTF-8"},
      {"CONTENT_LENGTH", "34"},
      {"HTTP_REFERER", "http://host/prev.asp"},
      {"HTTP_X_FORWARDED_FOR", "1.2.3.4"},
      {"http_x_forwarded_for", "1.2.3.4"},
      {"HTTP_NOT_SENT", ""},
      {"NO_SUCH_VARIABLE", ""},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    // Unlike the lookup by name, this returns plain text, so an unknown variable or a header that
    // was not sent reads as "" and cannot be told from an empty one. Header names are matched with
    // dashes as underscores: X-Forwarded-For answers to HTTP_X_FORWARDED_FOR in either case.
    EXPECT_EQ(req.serverVariable(name), expected);
  }
}

TEST(Request, MultipartBodyIsLeftToTheUploadReader) {
  Request::Init init;
  init.method = "POST";
  init.headers = {{"content-type", "multipart/form-data; boundary=xyz"}};
  // This text would parse as two form fields, so an empty form below proves that the content type,
  // sent here under a lower-case header name, stopped the parsing.
  init.body = "a=1&b=2";
  Request req(std::move(init));
  EXPECT_TRUE(req.form().empty());
  EXPECT_TRUE(req["a"].isEmpty());
  EXPECT_EQ(req.totalBytes(), 7u);
  // Each read moves on through the body: 4 of the 7 bytes, then the 3 that remain although 100 are
  // asked for, then nothing. A read past the end is short and raises no error.
  EXPECT_EQ(req.binaryRead(4), "a=1&");
  EXPECT_EQ(req.binaryRead(100), "b=2");
  EXPECT_EQ(req.binaryRead(1), "");
}

TEST(Request, PathIsDecoded) {
  Request::Init init;
  init.path = "/help%20desk/%E4%B8%AD.asp";
  Request req(std::move(init));
  EXPECT_EQ(req.path(), "/help desk/中.asp");
  // The URL variable follows the decoded path, unlike QUERY_STRING, which stays as it was sent.
  EXPECT_EQ(req.serverVariable("URL"), "/help desk/中.asp");
}

TEST(Request, NumberReadsWholeNumbersOnly) {
  Request::Init init;
  // After decoding, "b" is " 7" because a plus means a space, "g" is " 12 " and "e" is "7 OR 1=1".
  // Spaces around a number are allowed, but any other text after the digits rejects the whole
  // value. "h" has twenty digits, too many for 64 bits, and gives no number instead of a clamped
  // one.
  init.rawQuery = "a=42&b=+7&c=-3&d=1.5&e=7%20OR%201%3D1&f=&g=%2012%20&h=99999999999999999999";
  const Request req(std::move(init));
  EXPECT_EQ(req.number("a"), 42);
  EXPECT_EQ(req.number("b"), 7);
  EXPECT_EQ(req.number("c"), -3);
  EXPECT_EQ(req.number("d"), std::nullopt);
  EXPECT_EQ(req.number("e"), std::nullopt);
  EXPECT_EQ(req.number("f"), std::nullopt);
  EXPECT_EQ(req.number("g"), 12);
  EXPECT_EQ(req.number("h"), std::nullopt);
  EXPECT_EQ(req.number("missing"), std::nullopt);
}

TEST(UrlText, DecodeTable) {
  // In "%%41" the first percent sign is not followed by two hex digits, so it stays and decoding
  // resumes at the next character, giving "%A". The number of replacement characters matters too:
  // C0 can never start a character, so C0 AE gives two, while F0 9F 98 is a valid beginning cut
  // short and gives one.
  const std::pair<const char*, const char*> cases[] = {
      {"%41%62", "Ab"},
      {"a+b%20c", "a b c"},
      {"%2B", "+"},
      {"%", "%"},
      {"%4", "%4"},
      {"%G1", "%G1"},
      {"%%41", "%A"},
      {"100%", "100%"},
      {"%E4%B8%AD%E6%96%87", "中文"},
      {"%C0%AE", "\xEF\xBF\xBD\xEF\xBF\xBD"},                       // overlong '.'
      {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},        // a surrogate
      {"%F0%9F%98", "\xEF\xBF\xBD"},                                 // cut short
      {"a%FFb", "a\xEF\xBF\xBD" "b"},
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"\xE4\xB8\xAD", "中"},                                        // raw UTF-8 passes
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(urlDecode(in), out);
  }
}

TEST(UrlText, EncodeIsUtf8AndRoundTrips) {
  EXPECT_EQ(urlEncode("中 a&b=c/d"), "%E4%B8%AD+a%26b%3Dc%2Fd");
  EXPECT_EQ(urlEncode("Az09-_.~"), "Az09-_.~");
  // The text holds a literal plus, a percent sign and an ampersand, which come back intact only if
  // the encoder escapes them. A bare plus, for one, would decode to a space.
  const std::string text = "删除成功！ 100% <ok> & \"quoted\" +1";
  EXPECT_EQ(urlDecode(urlEncode(text)), text);
  // The query must be split at "&" before its parts are decoded. Decoding first would turn the %26
  // inside the message into a separator and cut the value short.
  const Params p = parseQuery("msg=" + urlEncode(text) + "&x=1");
  EXPECT_EQ(p["msg"].toText(), text);
}

// A client address as its counts key on it: IPv6 by its /64, however it
// is spelt; IPv4 and anything else as it stands.
TEST(ClientNetwork, IPv6CountsByItsSlash64) {
  // Four groups of 16 bits make the 64 that are kept. Leading zeros, capitals and a zone such as
  // %eth0 disappear, so different spellings of one network give the same key. Text that does not
  // parse as an address, such as "2001:db8::zz", comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"10.0.0.7", "10.0.0.7"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:0DB8:0001:0002:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
      {"fe80::1%eth0", "fe80::/64"},
      {"::1", "::/64"},
      {"unknown", "unknown"},
      {"", ""},
      {"2001:db8::zz", "2001:db8::zz"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(clientNetwork(in), out);
  }
}

TEST(Response, RedirectDropsTheBodyAndEndsThePage) {
  Response resp;
  resp.write("written before");
  // The redirect ends the page by throwing, so nothing after the call runs in a page. The response
  // is filled in before the throw, which is why the checks below can read it after the exception
  // is caught.
  EXPECT_THROW(resp.redirect("MessageBoxURL.asp?msg=删除成功&url=list.asp"), EndPage);
  EXPECT_EQ(resp.status(), 302);
  EXPECT_EQ(resp.body(), "");
  // Only the Chinese text is escaped. The "?", "&" and "=" stay, because the target is a whole
  // address and not a single value as in urlEncode.
  EXPECT_EQ(resp.redirectTarget(),
            "MessageBoxURL.asp?msg=%E5%88%A0%E9%99%A4%E6%88%90%E5%8A%9F&url=list.asp");
}

TEST(Response, RedirectLocationEncoding) {
  // A space becomes %20 here, not the plus that urlEncode writes. Existing escapes are not escaped
  // again, even when raw characters stand beside them, and the escaped CR and LF keep the target
  // on one header line.
  const std::pair<const char*, const char*> cases[] = {
      {"a.asp?msg=%E4%B8%AD&x=1", "a.asp?msg=%E4%B8%AD&x=1"},  // already encoded: kept
      {"a.asp?m=中%E4%B8%AD", "a.asp?m=%E4%B8%AD%E4%B8%AD"},
      {"a.asp?m=a b", "a.asp?m=a%20b"},
      {"a.asp\r\nSet-Cookie: x=1", "a.asp%0D%0ASet-Cookie:%20x=1"},  // no header of its own
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    Response resp;
    EXPECT_THROW(resp.redirect(in), EndPage);
    EXPECT_EQ(resp.redirectTarget(), out);
  }
}

TEST(Response, ContentTypeCarriesTheCharsetForText) {
  Response resp;
  EXPECT_EQ(resp.contentType(), "text/html; charset=utf-8");
  resp.setContentType("image/*");
  EXPECT_EQ(resp.contentType(), "image/*");
  resp.setContentType("text/plain");
  resp.setCharset("gb2312");
  EXPECT_EQ(resp.contentType(), "text/plain; charset=gb2312");
  // A charset named in the type itself wins over the gb2312 set before, and it is not added a
  // second time.
  resp.setContentType("text/html; charset=utf-8");
  EXPECT_EQ(resp.contentType(), "text/html; charset=utf-8");
}

TEST(Response, ClearAndCookies) {
  Response resp;
  resp.write("a");
  // The length is given because the data starts with a NUL, which would otherwise end the literal
  // at once.
  resp.binaryWrite(std::string("\0\x01", 2));
  EXPECT_EQ(resp.body(), std::string("a\0\x01", 3));
  resp.clear();
  EXPECT_EQ(resp.body(), "");
  resp.setCookie({"dozi_LOCK", "True", Date{2024, 3, 6, 0, 0, 0}});
  // The name differs from the first only in letter case, so this replaces that cookie and leaves
  // one in the list.
  resp.setCookie({"DOZI_lock", "False", std::nullopt});
  ASSERT_EQ(resp.cookies().size(), 1u);
  EXPECT_EQ(resp.cookies()[0].value, "False");
  resp.setExpires(-1);
  EXPECT_EQ(resp.expiresMinutes(), -1);
  resp.setExpiresAbsolute(Date{2030, 1, 1, 0, 0, 0});
  // Setting an absolute expiry clears the relative one, so the last call decides.
  EXPECT_EQ(resp.expiresMinutes(), std::nullopt);
}

TEST(Session, KeysAreCaseBlindAndValuesKeepTheirKind) {
  Session s("id1");
  s.set("UserName", Value("张三"));
  s.set("level", Value(99));
  EXPECT_EQ(s["username"].toText(), "张三");
  s.set("LEVEL", Value(5));
  EXPECT_EQ(s.get("Level").kind(), Value::Kind::Int);
  EXPECT_EQ(s.get("Level").toInt32(), 5);
  // Two keys and not three: "LEVEL" overwrote "level".
  EXPECT_EQ(s.keys().size(), 2u);
  EXPECT_TRUE(s["nothing"].isEmpty());
  EXPECT_EQ(s.timeout(), 20);
}

TEST(Application, LockIsReentrantAndValuesAreCopies) {
  Application app;
  {
    auto outer = app.lock();
    // Both guards live on the same thread until the block ends. With a lock that is not reentrant,
    // this line would never return.
    auto inner = app.lock();  // a start-up locks inside a page that holds the lock
    Array a = Array::oneD(3);
    a.at(1) = Value("x");
    app.set("chat_sd", Value(std::move(a)));
  }
  Value copy = app.get("CHAT_SD");
  // Only the copy's element changes. If get() shared the array, the stored "x" would change as
  // well.
  copy.array().at(1) = Value("changed");
  EXPECT_EQ(app.get("chat_sd").array().at(1).toText(), "x");
}

class MapPath : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id gives each test process its own folder, so runs side by side do not delete
    // each other's files in TearDown.
    root_ = fs::temp_directory_path() / ("lumora_mappath_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "HelpDesk");
    fs::create_directories(root_ / "file");
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(MapPath, ResolvesAgainstThePageFolder) {
  const Server server(root_, "/helpdesk");
  const std::pair<const char*, fs::path> cases[] = {
      {"../file/a.doc", root_ / "file/a.doc"},
      {"..\\file\\a.doc", root_ / "file/a.doc"},
      {"../File/", root_ / "file"},
      {"/file", root_ / "file"},
      {"/", root_},
      {"x.txt", root_ / "HelpDesk/x.txt"},  // existing folders in any letter case
      {"./x.txt", root_ / "HelpDesk/x.txt"},
      {"", root_ / "HelpDesk"},
      {"../file/user1/temp", root_ / "file/user1/temp"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    // Paths are compared part by part, and "file/" would differ from "file", so this also checks
    // that a trailing slash is dropped. Parts that do not exist, such as user1/temp, keep the
    // spelling they were given.
    EXPECT_EQ(fs::path(server.mapPath(in)), out);
  }
}

TEST_F(MapPath, RefusesEscapesAndHiddenParts) {
  const Server server(root_, "/helpdesk");
  // Some of these would end inside the root: "../file/../x" comes to x directly below it. They are
  // refused all the same, since ".." may only lead the path, and a "." or an empty part may not
  // follow a name.
  const char* cases[] = {
      "../../etc/passwd", "/../x",         "../file/../../x", "../file/../x",
      "../file//a",       "../file/./a",   "file/..",         "..\\..\\x",
      "../file/a\\..\\..\\..\\x",
  };
  for (const char* in : cases) {
    SCOPED_TRACE(in);
    EXPECT_THROW(server.mapPath(in), VbError);
  }
  // With the page folder at the root, a single ".." already leads outside.
  const Server atRoot(root_, "/");
  EXPECT_THROW(atRoot.mapPath("../x"), VbError);
  EXPECT_EQ(fs::path(atRoot.mapPath("file/a")), root_ / "file/a");
}

TEST_F(MapPath, TheVirtualFileFolderIsTheUploadFolderOfTheData) {
  const fs::path uploads = root_ / "data" / "Uploads";
  fs::create_directories(uploads / "User1");
  const Server server(root_, "/helpdesk", uploads);
  // The folder matches as a whole name, so "filex" stays under the root. The root has its own
  // "file" folder from SetUp, which is passed over once an upload folder is given. Existing names
  // below the uploads still match in any case: user1 finds User1.
  const std::pair<const char*, fs::path> cases[] = {
      {"../file/a.doc", uploads / "a.doc"},
      {"../FILE/user1/temp", uploads / "User1/temp"},
      {"/file", uploads},
      {"/file/", uploads},
      {"../filex/a", root_ / "filex/a"},
      {"x.txt", root_ / "HelpDesk/x.txt"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(fs::path(server.mapPath(in)), out);
  }
  EXPECT_THROW(server.mapPath("../file/../../x"), VbError);
  EXPECT_EQ(server.uploadRoot(), uploads);
}

TEST(ServerEncode, HtmlEncodesOnlyTheFour) {
  const Server server("/tmp", "/");
  // The apostrophe and the Chinese character pass through unchanged.
  EXPECT_EQ(server.htmlEncode(Value("<a href=\"x\">&'中")), "&lt;a href=&quot;x&quot;&gt;&amp;'中");
  EXPECT_EQ(server.htmlEncode(Value(12)), "12");
  EXPECT_EQ(server.urlEncode(Value("中 文")), "%E4%B8%AD+%E6%96%87");
}

}  // namespace
}  // namespace lumora
