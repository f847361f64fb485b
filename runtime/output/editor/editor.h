// The rich-text editor that compose and edit pages of every module embed:
// the toolbar include and the editor block around it. The editor's own
// pages (textbox.asp, FullScreen.asp, eokedit.asp, upload.asp, upfile.asp)
// stand in every folder that holds composers (root, HelpDesk, information,
// meetingroom, OutEmail, workplan); see runtime/editor/pages.h.
//
// How a page embeds the editor:
//   1. Its form is named and id'd form1 (the toolbar's selects reset
//      through document.form1, and the picture upload and the full-screen
//      window reach form1.ContentPicture).
//   2. Inside form1, where the editor goes, it calls writeEditorBlock with
//      the starting HTML (the record's text, a quoted mail, or ""), the name
//      of its own hidden HTML field and the frame size. The block stores the
//      HTML in the session key MyEditContent (the editing frame textbox.asp
//      shows it, sanitized), writes the hidden ContentPicture (empty), the
//      toolbar, the frame "message" in design mode, the hidden HTML field
//      and the script edit.js, which the page's folder serves.
//   3. Its client check copies frames.message.document.body.innerHTML into
//      the hidden HTML field before the form is sent. The save page reads
//      that field and ContentPicture ("*" before each stored picture name).
//   4. Shown later, the stored HTML goes through html::richText (sanitizer.h).
// An external-mail composer sets EditorOptions::pictureUpload to
// PictureUpload::Hidden (the session key OutEmail "1" does the same for
// pages that set it themselves).
#pragma once

#include <string>
#include <string_view>

#include "runtime/frame/page.h"
#include "runtime/output/namespace.h"

namespace lumora::runtime::output {

enum class EditorWindow {
  Composer,    // a page that embeds the editor: the button opens FullScreen.asp
  FullScreen,  // the full-screen window itself: the button closes it
};

// The session key that holds the editing frame's starting HTML.
inline constexpr std::string_view kEditContentKey = "MyEditContent";
// "1" leaves the picture-upload button out of the next toolbar; every
// toolbar empties it.
inline constexpr std::string_view kOutEmailKey = "OutEmail";

// Writes the toolbar: style, hover functions, the font, colour and size
// selects, the source check box and two rows of buttons. Reads and empties
// OutEmail. A failure is reported under `routine` and the host goes on with
// its editing frame. The full-screen windows say what they are for their
// own request, so no session key left behind decides which last button a
// page gets.
void PQeokeditI_init(PageContext& ctx, EditorWindow window,
                     std::string_view routine = "PQeokeditI_init");

enum class PictureUpload { Offered, Hidden };

struct EditorBlock {
  std::string html;       // the starting HTML of the frame
  std::string field;      // the host's hidden HTML field ("EmailContent")
  int width = 600, height = 180;
  PictureUpload pictureUpload = PictureUpload::Offered;
  std::string_view routine = "PQeokeditI_init";  // the include's name in error reports
};

// The whole editor of a composer, in the order the hosts write it: stores
// MyEditContent, then ContentPicture, the toolbar, the frame, the HTML
// field and edit.js.
void writeEditorBlock(PageContext& ctx, const EditorBlock& block);

}  // namespace lumora::runtime::output
