// The prompt boxes that save, delete and refusing pages end in: the one
// frame every box draws, the message encoder that keeps only the system's
// own markup, the check that keeps a box's address inside the site, and
// the server side of the client picker (picker.js).
#pragma once

#include <string>
#include <string_view>

#include "runtime/frame/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::frame {

// What a box shows inside the frame. Both texts are ready-made markup: the
// caller has encoded whatever came from the request or the session.
struct BoxContent {
  std::string message;         // the message paragraph's content after its <br>
  bool hasButton = true;       // false: the body table holds the message row alone
  std::string_view caption;    // the button's caption
  std::string onclick;         // the button's click script, attribute-encoded
  // The style sheets and scripts of the head, ready-made; empty: the
  // site root's style.css, table.css and type.js beside the page.
  std::string_view headLinks = {};
};

// Writes the whole box page (head, title bar, body table, bottom bar).
void writeMessageBox(PageContext& ctx, const BoxContent& box);

// Writes the body table alone with an empty message cell (messagedis.asp).
void writeMessageBoxBody(PageContext& ctx);

// The confirmation boxes (the logout, the three-step deletes) draw the same
// frame in markup of their own, every line ended by LF. The title bar with
// "Quellin 系统提示" (or the page's own fixed title), written inside the
// outer table's cell:
void writeConfirmTitleBar(PageContext& ctx, std::string_view title = "Quellin 系统提示");
// The bottom bar, which closes the outer table, then the end of the centred
// block, of the form and of the page:
void writeConfirmBoxEnd(PageContext& ctx);

// A box message: HTML-encoded, except the tags the system's own pages send,
// which are written again from their parsed parts: <br>, <font color=..>,
// <p align=..>, their end tags, and the yes/no buttons (an <input
// type=button> whose click is one of kBoxButtonActions). Anything else,
// attributes included, shows as text.
std::string boxMessage(std::string_view raw);

// The navigation statements a button inside a box message may run.
inline constexpr std::string_view kBoxButtonActions[] = {
    "window.location.href='ZQ_EmailOption.asp'",
    "window.history.back(2)",
    "window.history.back()",
    "window.history.go(-1)",
    "window.close()",
};

// Whether the address stays on this site the way a browser reads it: no
// scheme (a colon before the first "/", "?" or "#") and no "//" start, with
// backslashes read as slashes and the tabs and line breaks a browser drops
// taken out first. The empty address counts as inside.
bool isSiteAddress(std::string_view address);

// The address when isSiteAddress, else "" (a box then has no address).
std::string siteAddressOrEmpty(std::string_view address);

// A click script that sends `target` ("window", "parent.window", ...) to
// the address, ready for a double-quoted attribute: the address is a
// single-quoted script string whose quotes, backslash, <, >, & and line
// ends are script escapes.
std::string navigateScript(std::string_view target, std::string_view address);

// ---- the addresses of the box pages ----
// Every box lives at the site root; a page `depth` folders below it calls
// "../" that many times. The text goes in as msg, URL-encoded. Pages have
// always spelt their box addresses their own way (the page name's case,
// "Msg" or "URL", the return address encoded whole or pasted as written),
// and a browser's bookmarks, the tests and the crash rounds see those
// addresses, so each page hands its spelling in.

enum class BoxPage {
  url,         // MessageBoxURL.asp: the button goes to url
  parentUrl,   // MessageBoxPURL.asp: the parent window goes to url
  close,       // MessageBoxClose.asp: the button closes the window
  back,        // MessageBoxReturn.asp: one step back in the history
  none,        // MessageboxNone.asp: no button
  sessionUrl,  // MsgSessionURL.asp: the button goes to the session's CurrentURL
  sessionScript,  // MsgURL.asp: the button runs the session's CurrentURL
};

// How a page writes a box address; the defaults are the usual spelling.
struct BoxSpelling {
  std::string_view page = {};         // the box page as the page writes it; empty: the name above
  std::string_view msgName = "msg";   // the text's parameter name
  std::string_view urlName = "url";   // the return address's parameter name
  // true: the return address goes in URL-encoded whole; false: as written,
  // so an address with a query of more than one field is cut at its "&".
  bool wholeReturn = false;
};
inline constexpr BoxSpelling kWholeReturn{.wholeReturn = true};

// The folder depth of a way up to the site root ("", "../", "../../").
int folderDepth(std::string_view toRoot);

// The box's address; `returnAddress` counts only for url and parentUrl.
std::string boxAddress(BoxPage page, int depth, std::string_view text, std::string_view returnAddress = {},
                       const BoxSpelling& spelling = {});

// Redirects to the box and ends the page.
[[noreturn]] void messageBoxURL(PageContext& ctx, int depth, std::string_view text, std::string_view returnAddress,
                                const BoxSpelling& spelling = {});
[[noreturn]] void messageBoxPURL(PageContext& ctx, int depth, std::string_view text, std::string_view returnAddress,
                                 const BoxSpelling& spelling = {});
[[noreturn]] void messageBoxClose(PageContext& ctx, int depth, std::string_view text, const BoxSpelling& spelling = {});
[[noreturn]] void messageBoxReturn(PageContext& ctx, int depth, std::string_view text,
                                   const BoxSpelling& spelling = {});
[[noreturn]] void messageBoxNone(PageContext& ctx, int depth, std::string_view text, const BoxSpelling& spelling = {});
[[noreturn]] void msgSessionURL(PageContext& ctx, int depth, std::string_view text, const BoxSpelling& spelling = {});
[[noreturn]] void msgURL(PageContext& ctx, int depth, std::string_view text, const BoxSpelling& spelling = {});

// The script element that loads picker.js, for a page `depth` folders below
// the site root. A page opens a picker with
//   pickerOpen(url, {width: w, height: h, args: a}, function (value) {...})
// and the picked page ends it with pickerClose(), handing back its
// window.returnValue (also when the user closes the dialog's own box).
std::string pickerScriptTag(int depth = 0);

}  // namespace lumora::runtime::frame
