// The rich-text sanitizer against known payloads: what must go, and the
// formatting that users' mail and articles rely on, which must stay.
#include "runtime/output/sanitizer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "testkit/cases.h"

namespace lumora::html {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The names the site answers to, in lower case and without a port. Cases below write the same
// hosts in other ways, with capitals, a trailing dot, a port or a user part, and each of those
// must still be taken for one of these two.
const SanitizeOptions kSite{{"oa.example.com", "127.0.0.1"}};

// The cases fill these members by position, so the order of the members is part of the table
// below.
struct Payload {
  std::string name, input;
  // Write the entries in lower case: the output is lowered before the search, so an entry with a
  // capital could not be found and its check would pass whatever came out.
  std::vector<std::string> gone;  // none of these may be in the output (lower-cased)
  std::string kept;               // and this must be (exactly)
};
using lumora::testkit::PrintTo;  // a failing case reports its name

// Lowers A to Z alone, on a copy. The bytes of UTF-8 text lie outside that range and pass
// unchanged, whatever the locale. 'S' is 83, and 83 - 65 + 97 gives 115, which is 's'.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Payload.
void PrintTo(const Payload& p, std::ostream* os) { *os << p.name; }

class Payloads : public ::testing::TestWithParam<Payload> {};

// Pictures and frames count here because a browser fetches their address as soon as the text is
// shown, usually with the reader's cookies, so one that names a page of this site would run that
// page. The cases expect such a src to go while the element stays. The upload folder is the
// exception: "/file/a.gif" is kept, but "file/../logout.asp" resolves to a page outside the folder
// and is dropped.
TEST_P(Payloads, HostileMarkupIsRemoved) {
  const Payload& p = GetParam();
  const std::string out = sanitize(p.input, kSite);
  // Prints the whole output with a failure of either check below, since the case name alone does
  // not show what survived.
  SCOPED_TRACE(out);
  // Lowering the output catches a survivor however it is written: "<SCRIPT" left in place would be
  // found as "<script".
  for (const std::string& bad : p.gone) EXPECT_THAT(lower(out), Not(HasSubstr(bad)));
  // Searched in the output as it is, not lowered, and as a part of it, so other text around it
  // does not fail the case. Exact output is what KeptMarkup checks.
  EXPECT_THAT(out, HasSubstr(p.kept));
}

// Several inputs hide a word that appears only after decoding. "jav&#x09;ascript&#58;" is a tab
// inside the scheme and then a colon, "%2e%2e" is "..", and "u\72l" in CSS is "url" because hex 72
// is 'r'. "http:logout.asp" has no host, so a browser resolves it against the current page. The
// NUL case passes a length because a string built from the bare literal would end at "<scr". The
// name becomes part of the test name: keep it unique and made of ASCII letters and digits.
INSTANTIATE_TEST_SUITE_P(Sanitizer, Payloads, ::testing::Values(
    Payload{"Script", "a<script>alert(1)</script>b", {"<script", "alert"}, "ab"},
    Payload{"ScriptUpperCase", "<SCRIPT SRC=//evil/x.js></SCRIPT>ok", {"script", "evil"}, "ok"},
    Payload{"ScriptSplitByNul", std::string("<scr\0ipt>alert(1)</scr\0ipt>x", 29), {"<script"}, "x"},
    Payload{"NestedScriptTrick", "<scr<script>x</script>ipt>alert(1)</script>", {"<script"}, "ipt&gt;"},
    Payload{"EventHandler", "<b onclick=\"alert(1)\" onmouseover=x>bold</b>", {"onclick", "onmouseover"}, "<b>bold</b>"},
    Payload{"EventOnImage", "<img src=x onerror=alert(1)>", {"onerror", "alert"}, ""},
    Payload{"EventWithSlash", "<svg/onload=alert(1)></svg><p>t</p>", {"onload", "svg"}, "t"},
    Payload{"JavascriptLink", "<a href=\"javascript:alert(1)\">x</a>", {"javascript"}, "<a>x</a>"},
    Payload{"JavascriptLinkEntities", "<a href=\"jav&#x09;ascript&#58;alert(1)\">x</a>", {"javascript", "alert"}, "<a>x</a>"},
    Payload{"JavascriptLinkCase", "<a href=\" JaVaScRiPt:alert(1)\">x</a>", {"javascript"}, "<a>x</a>"},
    Payload{"JavascriptLinkNewline", "<a href=\"java\nscript:alert(1)\">x</a>", {"script:"}, "<a>x</a>"},
    Payload{"VbscriptAndData", "<a href=\"vbscript:msgbox\">v</a><a href=\"data:text/html,<script>\">d</a>", {"vbscript", "data:"}, "<a>v</a><a>d</a>"},
    Payload{"JavascriptPicture", "<img src=\"javascript:alert(1)\">", {"javascript"}, "<img>"},
    Payload{"OwnPageAsPicture", "<img src=\"DelMulmessage.asp?ZQID=5\">", {"delmulmessage"}, "<img>"},
    Payload{"OwnPageAbsolute", "<img src=\"/MulMessageDel.asp?ID=1\">", {"mulmessagedel"}, "<img>"},
    Payload{"OwnHostPicture", "<img src=\"http://OA.example.com./logout.asp\">", {"logout"}, "<img>"},
    Payload{"OwnHostByAddress", "<img src=\"//127.0.0.1:8080/logout.asp\">", {"logout"}, "<img>"},
    Payload{"OwnHostWithUser", "<img src=\"http://x@oa.example.com/logout.asp\">", {"logout"}, "<img>"},
    Payload{"UploadFolderEscape", "<img src=\"file/../logout.asp\">", {"logout"}, "<img>"},
    Payload{"UploadFolderEncodedEscape", "<img src=\"/file/%2e%2e/logout.asp\">", {"logout"}, "<img>"},
    Payload{"UploadFolderBackslash", "<img src=\"/file\\..\\logout.asp\">", {"logout"}, "<img>"},
    Payload{"HttpWithoutSlashes", "<img src=\"http:logout.asp\">", {"logout"}, "<img>"},
    Payload{"OwnPageFrame", "<iframe src=\"DelPeople.asp?UserName=a\"></iframe>", {"delpeople"}, "<iframe></iframe>"},
    Payload{"OwnPageEmbed", "<embed src=\"/logout.asp\">", {"logout"}, "<embed>"},
    Payload{"ObjectAndApplet", "<object data=x.swf><param name=a></object><applet code=x></applet>k", {"object", "applet", "param"}, "k"},
    Payload{"StyleElement", "<style>body{display:none}</style>t", {"<style", "display"}, "t"},
    Payload{"StyleExpression", "<p style=\"width:expression(alert(1));color:red\">p</p>", {"expression"}, "<p style=\"color: red\">p</p>"},
    Payload{"StyleUrl", "<p style=\"background:url(logout.asp)\">p</p>", {"url", "logout"}, "<p>p</p>"},
    Payload{"StyleEscapedUrl", "<p style=\"background:u\\72l(logout.asp)\">p</p>", {"logout"}, "<p>p</p>"},
    Payload{"StylePosition", "<div style=\"position:fixed;top:0\">d</div>", {"position"}, "<div>d</div>"},
    Payload{"MetaRefresh", "<meta http-equiv=refresh content=\"0;url=logout.asp\">m", {"meta", "logout"}, "m"},
    Payload{"BaseAndLink", "<base href=\"//evil/\"><link rel=stylesheet href=x.css>b", {"base", "link", "evil"}, "b"},
    Payload{"FormAndInputs", "<form action=\"//evil\"><input name=p type=password><button>go</button></form>t", {"form", "input", "button", "evil"}, "t"},
    Payload{"IdAndNameClobbering", "<img name=\"form1\" id=\"creator\" src=\"/file/a.gif\">", {"form1", "creator"}, "<img src=\"/file/a.gif\">"},
    Payload{"SvgScript", "<svg><script>alert(1)</script></svg>s", {"script", "svg"}, "s"},
    Payload{"MathHref", "<math><a xlink:href=\"javascript:alert(1)\">m</a></math>n", {"javascript", "math"}, "n"},
    Payload{"Comment", "a<!-- <script>alert(1)</script> -->b<!--[if IE]><script>x</script><![endif]-->", {"<!--", "script"}, "ab"},
    Payload{"TextIsEncoded", "&lt;script&gt;alert(1)&lt;/script&gt;", {"<script"}, "&lt;script&gt;alert(1)&lt;/script&gt;"},
    Payload{"AttributeBreakout", "<p title='a\"><script>alert(1)</script>'>x</p>", {"<script"}, "<p title=\"a&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\">x</p>"},
    Payload{"TargetName", "<a href=\"http://a.test/\" target=\"x' onclick='y\">t</a>", {"onclick", "target"}, "<a href=\"http://a.test/\">t</a>"},
    Payload{"FullDocument", "<html><head><title>T</title><script>x()</script></head><body onload=x()><p>body</p></body></html>", {"script", "onload", "<title", "x()"}, "<p>body</p>"},
    Payload{"Textarea", "<textarea></textarea><img src=x onerror=alert(1)></textarea>after", {"onerror"}, "after"},
    Payload{"Srcset", "<img src=\"/file/a.gif\" srcset=\"/logout.asp 2x\">", {"srcset", "logout"}, "<img src=\"/file/a.gif\">"}),
    [](const auto& info) { return info.param.name; });

// Unlike Payload, output is the complete expected text, so a case also pins how the markup is
// rewritten.
struct Kept {
  std::string name, input, output;
};

void PrintTo(const Kept& k, std::ostream* os) { *os << k.name; }

class KeptMarkup : public ::testing::TestWithParam<Kept> {};

// Equality, not a search: an extra attribute, a lost space or another quoting style fails. Markup
// that is allowed may still come out in a normal form, with tag names in lower case and attribute
// values in double quotes.
TEST_P(KeptMarkup, FormattingSurvives) {
  const Kept& k = GetParam();
  EXPECT_EQ(sanitize(k.input, kSite), k.output);
}

// The differences between input and output are those of an HTML parse: a table gains its tbody,
// open tags are closed at the end, the stray "0px" attribute is lost and "o:p" goes while its text
// stays. "&nbsp;" comes out as the two bytes C2 A0. That literal is split after \xA0 because a hex
// escape takes in all hex digits that follow, and the next letter, c, is one.
INSTANTIATE_TEST_SUITE_P(Sanitizer, KeptMarkup, ::testing::Values(
    Kept{"Empty", "", ""},
    Kept{"ChineseText", "你好，世界", "你好，世界"},
    Kept{"EditorFormatting",
         "<font face=\"宋体\" color=\"#FF0000\" size=\"4\"><b>粗</b><i>斜</i><u>下</u></font>",
         "<font face=\"宋体\" color=\"#FF0000\" size=\"4\"><b>粗</b><i>斜</i><u>下</u></font>"},
    Kept{"QuoteOfAReply",
         "<br><br><BLOCKQUOTE dir=ltr 0px><P>-----原件-----<BR><B>发件人：</B>李</P></BLOCKQUOTE>",
         "<br><br><blockquote dir=\"ltr\"><p>-----原件-----<br><b>发件人：</b>李</p></blockquote>"},
    Kept{"Table",
         "<table border=1 cellpadding=2 width=\"100%\"><tr><td colspan=2 bgcolor=#eeeeee>c</td></tr></table>",
         "<table border=\"1\" cellpadding=\"2\" width=\"100%\"><tbody><tr><td colspan=\"2\" bgcolor=\"#eeeeee\">c</td></tr></tbody></table>"},
    Kept{"UploadedPictures",
         "<img src=\"file/20260105080309clerk.jpg\"><img src=\"../file/a.png\"><img src=\"/file/b.gif\">",
         "<img src=\"file/20260105080309clerk.jpg\"><img src=\"../file/a.png\"><img src=\"/file/b.gif\">"},
    Kept{"OtherHostPicture", "<img src=\"https://pics.test/a.jpg\" width=\"20\" alt=\"a\">",
         "<img src=\"https://pics.test/a.jpg\" width=\"20\" alt=\"a\">"},
    Kept{"OwnHostUploadPicture", "<img src=\"http://oa.example.com/file/a.gif\">",
         "<img src=\"http://oa.example.com/file/a.gif\">"},
    Kept{"Links",
         "<a href=\"http://a.test/?q=1&amp;r=2\" target=\"_blank\">w</a><a href=\"mailto:x@y.test\">m</a><a href=\"MessageList.asp\">in</a>",
         "<a href=\"http://a.test/?q=1&amp;r=2\" target=\"_blank\">w</a><a href=\"mailto:x@y.test\">m</a><a href=\"MessageList.asp\">in</a>"},
    Kept{"OtherHostFrame", "<iframe src=\"http://news.test/\" width=\"300\" frameborder=\"0\"></iframe>",
         "<iframe src=\"http://news.test/\" width=\"300\" frameborder=\"0\"></iframe>"},
    Kept{"SafeStyle", "<span style=\"COLOR: #ff0000; FONT-SIZE: 12pt\">s</span>",
         "<span style=\"color: #ff0000; font-size: 12pt\">s</span>"},
    Kept{"OfficeTagsUnwrapped", "<p>a<o:p>b</o:p></p>", "<p>ab</p>"},
    Kept{"UnclosedTagsClosed", "<b>x<i>y", "<b>x<i>y</i></b>"},
    Kept{"EntitiesKept", "a &amp; b &nbsp;c &lt; d", "a &amp; b \xC2\xA0" "c &lt; d"}),
    [](const auto& info) { return info.param.name; });

// Nesting deeper than any stack allows ends in output, not in a crash.
// Each shape repeated 100000 times: the parse must neither recurse per
// level nor go through every open element per tag.
TEST(Sanitizer, DeepNestingEndsInOutput) {
  // The shapes strain different parts of an HTML parser. "<div/>" does not close itself in HTML
  // and so nests like "<div>"; "<b>" and "<font>" are formatting elements, which a parser tracks
  // apart from the open ones; a second "<a>" closes the first; table cells bring an implied tbody;
  // "</b>" closes nothing that is open.
  for (const std::string shape : {"<div>", "<div/>", "<b>", "<table><tr><td>", "<a href=x>",
                                  "<font color=red>", "<ul><li>", "<p><span>", "</b>"}) {
    SCOPED_TRACE(shape);
    std::string deep;
    // The longest shape has 17 characters, so the input reaches about 1.7 million; work that grew
    // with the depth at each tag would show as a test that hardly ends.
    for (int i = 0; i < 100000; ++i) deep += shape;
    // Stands after the last tag, so finding it in the output shows that the input was read to its
    // end and not cut at some depth.
    deep += "END";
    EXPECT_THAT(sanitize(deep, kSite), HasSubstr("END"));
  }
}

TEST(Sanitizer, OwnHostsComeFromTheRequest) {
  Request::Init init;
  init.headers = {{"Host", "OA.Example.com:8080"}};
  init.serverName = "10.0.0.7";
  // The request takes over init, which must not be used after this line.
  const Request request(std::move(init));
  const SanitizeOptions o = sanitizeOptionsFor(request);
  // The Host header comes first, lower-cased and with its port cut, then the server name. The
  // comparison includes that order.
  EXPECT_EQ(o.ownHosts, (std::vector<std::string>{"oa.example.com", "10.0.0.7"}));
  // The port in the address does not make it another site, and below the server name counts as
  // well, though the Host header gives a different one.
  EXPECT_EQ(richText(request, "<img src=\"http://oa.example.com:8080/logout.asp\">"), "<img>");
  EXPECT_EQ(richText(request, "<img src=\"http://10.0.0.7/logout.asp\">"), "<img>");
}

// The pictures a page shows of the upload folder: relative addresses and
// absolute ones whose path is /file/, whatever host or port, for the site
// knows none of its own names here; nothing else, nor a path that leaves
// the folder.
TEST(Sanitizer, UploadPicturesAreTheFolderOnAnyHost) {
  // src is set into the markup as it stands, so it must not hold a double quote. listed is the
  // bare file name, without folder, query or fragment: "../file/a.gif?1" gives "a.gif".
  const struct {
    const char* src;
    const char* listed;  // "" none
  } cases[] = {{"file/a.gif", "a.gif"},
               {"../file/a.gif?1", "a.gif"},
               {"/file/a.gif#x", "a.gif"},
               {"http://127.0.0.1:18600/file/a.gif", "a.gif"},
               {"HTTPS://OA.Example.com/FILE/a.gif", "a.gif"},
               {"//localhost:8080/file/a.gif", "a.gif"},
               {"http://192.0.2.7/file/../logout.asp", ""},
               {"http://192.0.2.7/other/file/a.gif", ""},
               {"http://192.0.2.7?/file/a.gif", ""},
               {"javascript:file/a.gif", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.src);
    // Made anew for each case, so a name listed by an earlier one cannot satisfy a later one.
    std::vector<std::string> listed;
    SanitizeOptions o;
    // The options hold a pointer, so the vector has to live until sanitize returns.
    o.uploadPictures = &listed;
    // The returned markup is ignored; the list is the result here. The link to file/b.gif is in
    // each input to show that links into the folder are not listed, only pictures.
    sanitize(std::string("<p><img src=\"") + c.src + "\"><a href=\"file/b.gif\">b</a></p>", o);
    // Looks at the first character of listed: the terminator means that no name is expected, and
    // the comparison is then with an empty vector, not with one that holds an empty name.
    EXPECT_EQ(listed, *c.listed ? std::vector<std::string>{c.listed} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace lumora::html
