// The composer toolbar of the two message windows: bold, italic and
// underline toggles, the emoticon layer, colour, font and size, and the
// action phrases that name the two sides. Fixed markup but for the names.
#pragma once

#include <string>
#include <string_view>

namespace lumora::messaging::messages {

// The toolbar's client functions, for the window's head script.
extern const std::string_view kComposerScript;

// The hidden emoticon layer, `top` pixels from the window's top.
std::string emoticonLayer(int top);

// The fieldset with the toggles, the emoticon button and the four selects;
// `other` is the other side's name, `own` the user's, HTML-encoded here.
std::string composerToolbar(std::string_view other, std::string_view own);

// The text area's watch `center` and the old Netscape resize helper,
// for the window's head script (after its own checkform).
extern const std::string_view kTextAreaScript;

// The three hidden fields the toggles fill.
extern const std::string_view kToggleFields;

}  // namespace lumora::messaging::messages
