#include "config/served_folders.h"

#include "config/quellin.h"
#include "config/store_places.h"
#include "platform/sys/archive_record.h"
#include "platform/sys/registry.h"
#include "platform/value/value.h"

namespace lumora::config {
namespace fs = std::filesystem;
namespace {

struct PrivatePlace {
  const char* label;    // as the refusal names it
  const char* setting;  // what places it
  fs::path path;
};

PrivatePlace embeddedPlace(fs::path folder) {
  return {"嵌入式数据库的文件夹", "DbLinkSetup --embedded --folder", std::move(folder)};
}

std::vector<PrivatePlace> privatePlaces(const ServedFolders& f, const std::string& connectText) {
  std::vector<PrivatePlace> out{{"数据文件夹", "--data", f.data}};
  // A store kept in its data folder goes where --data puts it.
  const bool ownStore = f.registryRoot.lexically_normal() == (f.data / "registry").lexically_normal();
  out.push_back({"注册表存储", ownStore ? "--data" : "LUMORA_REGISTRY_ROOT", f.registryRoot});
  // A store kept as the "registry" of a folder of its own (a site of
  // deploy/hosts.sh): that folder is the installation's, and nothing in it is
  // served.
  if (const fs::path home = f.registryRoot.lexically_normal().parent_path();
      !ownStore && f.registryRoot.lexically_normal().filename() == "registry" && home != f.data.lexically_normal())
    out.push_back({"安装文件夹", "LUMORA_REGISTRY_ROOT", home});
  if (const fs::path embedded =
          connectText.empty()
              ? fs::path()
              : embeddedFolderOf(connectText, systemFolderOf(f.registryRoot, f.data));
      !embedded.empty())
    out.push_back(embeddedPlace(embedded));
  return out;
}

bool nested(const fs::path& a, const fs::path& b) { return isInside(a, b) || isInside(b, a); }

// The refusal of a private place that is, holds or lies inside a served folder.
std::optional<std::string> placeInServedRefusal(const PrivatePlace& p, const std::vector<fs::path>& servedFolders) {
  const fs::path real = realPlace(p.path);
  for (const fs::path& s : servedFolders) {
    if (s.empty()) continue;
    const fs::path served = realPlace(s);
    if (!nested(real, served)) continue;
    const bool inside = isInside(real, served) && real != served;
    return std::string(p.label) + " " + real.string() +
           (real == served ? " 就是本服务器提供网页的文件夹 "
            : inside       ? " 位于本服务器提供网页的文件夹 "
                           : " 包含本服务器提供网页的文件夹 ") +
           served.string() + (inside ? " 之中" : "") + "，其中的文件会被任何人取走：" +
           (inside || real == served
                ? "请用 " + std::string(p.setting) + " 把" + p.label + "放到提供网页的文件夹以外。"
                : "请用 --web（或 --static）指定" + std::string(p.label) + "以外的文件夹，或用 " + p.setting + " 把" +
                      p.label + "放到别处。");
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> servedFolderRefusal(const ServedFolders& f, const std::string& connectText) {
  for (const PrivatePlace& p : privatePlaces(f, connectText))
    if (auto line = placeInServedRefusal(p, f.served)) return line;
  const fs::path uploads = realPlace(f.uploads);
  for (const fs::path& s : f.served) {
    if (s.empty()) continue;
    const fs::path served = realPlace(s);
    if (isInside(served, uploads))
      return "上传文件夹 " + uploads.string() + (served == uploads ? " 就是" : " 包含") + "本服务器提供网页的文件夹 " +
             served.string() + "：请用 LUMORA_UPLOAD_DIR 指定另一个上传文件夹，或用 --web 指定另一个网页文件夹。";
  }
  if (!f.checkoutWeb.empty()) {
    const fs::path checkout = realPlace(f.checkoutWeb);
    if (isInside(uploads, checkout))
      return "上传文件夹 " + uploads.string() + " 位于源代码的网页文件夹 " + checkout.string() +
             " 之中，上传的文件属于安装的数据：请用 LUMORA_UPLOAD_DIR 指定源代码以外的上传文件夹。";
  }
  return std::nullopt;
}

std::vector<fs::path> privateFoldersOf(const ServedFolders& f, const std::string& connectText) {
  std::vector<fs::path> out;
  for (const PrivatePlace& p : privatePlaces(f, connectText)) out.push_back(p.path);
  for (const Place& p : placesOf(f.registryRoot, f.data))
    if (p.kind == PlaceKind::System) out.push_back(p.path);
  return out;
}

std::vector<fs::path> privateFilesOf(const ServedFolders& f) {
  std::vector<fs::path> out = sys::ArchiveRecord(f.registryRoot).files();
  // A path saved before the tool recorded its archives.
  for (const Place& p : placesOf(f.registryRoot, f.data))
    if (p.kind == PlaceKind::Archive) {
      out.push_back(realPlace(p.path));
      out.push_back(realPlace(sys::archivePartialOf(p.path)));
    }
  return out;
}

std::optional<std::string> strayFileFolderNotice(const ServedFolders& f) {
  if (f.served.empty() || f.served.front().empty()) return std::nullopt;
  const fs::path web = f.served.front();
  const fs::path uploads = realPlace(f.uploads);
  std::string found;
  std::error_code ec;
  for (fs::directory_iterator it(web, ec), end; !ec && it != end; it.increment(ec)) {
    if (!iequals(it->path().filename().string(), "file") || !it->is_directory(ec)) continue;
    if (realPlace(it->path()) == uploads) continue;
    found += (found.empty() ? "" : "、") + it->path().string();
  }
  if (found.empty()) return std::nullopt;
  return "网页文件夹中的 " + found + " 不是上传文件夹，任何地址都不提供其中的文件；上传的文件保存在 " + uploads.string() +
         "，由 /file/ 提供。";
}

std::optional<std::string> embeddedFolderServedRefusal(const fs::path& registryRoot, const std::string& connectText) {
  const fs::path embedded = embeddedFolderOf(connectText, systemFolderOf(registryRoot));
  const auto web = sys::RegistryStore(registryRoot).read(std::string(kQuellinKey) + std::string(kWebFolderValue));
  if (embedded.empty() || !web || web->empty()) return std::nullopt;
  return placeInServedRefusal(embeddedPlace(embedded), {fs::path(*web)});
}

}  // namespace lumora::config
