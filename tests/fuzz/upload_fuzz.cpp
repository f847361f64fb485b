// libFuzzer target for the upload reader: any body must end in a parse or
// in the reader's error, never in a crash, a hang or a read past the body.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/http/server_objects.h"
#include "platform/sys/clock.h"
#include "runtime/files/upload.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const sys::FixedClock clock{Date{2026, 1, 5, 8, 3, 9}};
  static const Server server{std::filesystem::temp_directory_path(), "/"};
  Request::Init init;
  init.method = "POST";
  init.body.assign(reinterpret_cast<const char*>(data), size);
  const Request request(std::move(init));
  runtime::UpLoadClass up(request, server, clock);
  up.AutoSave(Value(2));  // parse only: nothing is written to disk
  if (size > 0 && data[0] & 1) up.Charset(runtime::UpLoadClass::TextCharset::Gb2312);
  try {
    up.UpLoadDo();
  } catch (const VbError&) {
    return 0;
  }
  if (up.FileItem)
    for (const std::string& name : *up.FileItem) {
      up.GetData(name);
      up.Form(name + "_Size");
      up.Form(name + "_Width");
    }
  if (up.FormItem)
    for (const std::string& name : *up.FormItem) up.Form(name);
  return 0;
}
