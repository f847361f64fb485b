// The printable sheet of one entered record as its author saved it (an
// official document's manuscript, a help-desk request as entered): number,
// subject, priority, body, its own files and the time, with the print and
// close bar when the sheet stands alone; and the priority pictures that the
// lists of those records show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/frame/page.h"
#include "runtime/output/namespace.h"

namespace lumora::runtime::output {

// The picture of priority "A", "B" or "C" (alternative texts 非常紧急, 紧急,
// 一般) from the picture folder `assets` leads ("" or "../"); nothing for
// another value.
std::string priorityIcon(std::string_view degree, std::string_view assets = {});

struct SheetFile {
  std::string fileName, title;
};

struct RecordSheet {
  std::string_view title;        // the document title
  std::string_view numberLabel;  // "公文编号：", "请求编号："
  std::string_view assets;       // "" or "../": the style sheets, the script and the pictures
  std::string_view fileFolder;   // the upload folder as the file links open it ("file/", "../file/")
  bool copyArea = false;         // the hidden copy of the body that the documents keep
  // The record, empty when none was found.
  bool found = false;
  Value number, subject, degree, date;
  std::string body;              // the body's markup, sanitized by the caller
  std::vector<SheetFile> files;  // the record's own files in serial order
  bool buttons = false;          // the print and close bar
  bool wholeWhenMissing = false; // a missing record still gets the time cell and the bar
};

// Writes the whole sheet page.
void writeRecordSheet(PageContext& ctx, const RecordSheet& sheet);

}  // namespace lumora::runtime::output
