// The file side of the saves that store attachments with their rows (the
// report save, the daily log save): new files are written under fresh
// names while the rows change in one transaction; a refusal or a failure
// removes them again, and the files the rows no longer name go only after
// the commit.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/frame/page.h"

namespace lumora::workplan {

struct SavedFiles {
  std::vector<std::string> written;  // removed again when the save does not commit
  std::vector<std::string> freed;    // removed once the save has committed
};

// Thrown inside a save for an outcome the page tells the user in a text.
struct Refusal {
  std::string_view text;
};

// Removes the named files of the upload folder ("" names nothing); a
// failure is reported under deletefile and the others go on.
void removeUploads(runtime::PageContext& ctx, const std::vector<std::string>& names);

// Runs `save` inside a transaction. A Refusal rolls it back, removes the
// written files, writes the text and ends the page; any other failure
// removes them and goes on to the page runner; after the commit the freed
// files are removed.
void saveWithFiles(runtime::PageContext& ctx, const std::function<void(SavedFiles&)>& save);

}  // namespace lumora::workplan
