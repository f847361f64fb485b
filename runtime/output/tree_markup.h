// The collapsible blocks of the HTML trees (the people tree and the document
// folder trees): treeview.js finds a node's picture, link and block by the
// ids Out<key>i, Out<key>t and Out<key>s.
#pragma once

#include <string>
#include <string_view>

#include "runtime/output/namespace.h"

namespace lumora::runtime::output {

// The start of a node's line after its indent: the open-folder picture.
inline std::string outlineFolderPicture(std::string_view indent, std::string_view key) {
  return "<nobr>" + std::string(indent) + "<img align=middle src='images/tree_OFolder.gif' id=Out" +
         std::string(key) + "i style='CURSOR: hand' class=Outline>&nbsp;";
}

// The start of the block that holds a node's children; "</div>" ends it.
inline std::string outlineBlockStart(std::string_view key) {
  return "<div id=Out" + std::string(key) + "s style='DISPLAY: '>";
}

}  // namespace lumora::runtime::output
