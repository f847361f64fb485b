// The parts that the two compose pages write alike: the client scripts of
// the attachment rows, the wait block and the priority buttons.
#pragma once

#include <string>
#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::messaging::mail {

// AddAttach(), DelID(id) and delmain_wer(obj): new attachment rows Attach
// and AttachTitle numbered from 1 by a counter that never goes down, added
// to the cell bottomFJ and removed again.
extern const std::string_view kAttachScripts;

// The hidden wait block wait1 with its red line.
std::string waitBlock(std::string_view line);

// The three ImpDegree buttons with the given one checked ("C" unless "A"
// or "B").
std::string priorityButtons(std::string_view priority);

// The page head's client files.
extern const std::string_view kComposeHead;

}  // namespace lumora::messaging::mail
