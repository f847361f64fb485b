/*
 * Folder comparisons end either in no value or in one finished Chinese line that the caller can
 * show. The start's refusals resolve paths with realPlace and then compare them with isInside,
 * which counts a folder as inside itself, so equality is told apart where the wording needs it.
 * privatePlaces builds the list that both servedFolderRefusal and privateFoldersOf work from,
 * while servedRootRefusal looks from the served folders upwards for stores and place records. The
 * set-up tool's check reuses the start's wording through placeInServedRefusal, but takes the
 * served folders from the store's list instead of from ServedFolders.
 */
#include "config/served_folders.h"

#include "config/quellin.h"
#include "config/store_mark.h"
#include "config/store_places.h"
#include "config/tool_command.h"
#include "platform/sys/archive_record.h"
#include "platform/sys/registry.h"
#include "platform/sys/registry_served.h"
#include "platform/sys/restore_room.h"
#include "platform/value/value.h"

namespace lumora::config {
namespace fs = std::filesystem;
namespace {

// The label and the setting are plain pointers, filled from string literals here; a text built at
// run time would have to outlive the struct.
struct PrivatePlace {
  const char* label;    // as the refusal names it
  const char* setting;  // what places it
  fs::path path;
};

// Shared by the start and the set-up tool, so that both name the same setting for this folder.
PrivatePlace embeddedPlace(fs::path folder) {
  return {"嵌入式数据库的文件夹", "DbLinkSetup --embedded --folder", std::move(folder)};
}

std::vector<PrivatePlace> privatePlaces(const ServedFolders& f, const std::string& connectText) {
  std::vector<PrivatePlace> out{{"数据文件夹", "--data", f.data}};
  // A store kept in its data folder goes where --data puts it.
  const bool ownStore = f.registryRoot.lexically_normal() == (f.data / "registry").lexically_normal();
  // The comparison is of spelled paths, links not followed, and decides only which setting the
  // advice names: with data /srv/oa, a store at /srv/oa/registry gives --data, one at /etc/reg
  // gives LUMORA_REGISTRY_ROOT.
  out.push_back({"注册表存储", ownStore ? "--data" : "LUMORA_REGISTRY_ROOT", f.registryRoot});
  // An empty connection text is not parsed, and a text that yields an empty folder adds no place.
  if (const fs::path embedded =
          connectText.empty()
              ? fs::path()
              : embeddedFolderOf(connectText, systemFolderOf(f.registryRoot, f.data));
      !embedded.empty())
    out.push_back(embeddedPlace(embedded));
  return out;
}

bool nested(const fs::path& a, const fs::path& b) { return isInside(a, b) || isInside(b, a); }

// The refusal of a private place that is, holds or lies inside a served
// folder, which `whose` serves.
std::optional<std::string> placeInServedRefusal(const PrivatePlace& p, const std::vector<fs::path>& servedFolders,
                                                const std::string& whose = "本服务器") {
  // The first served folder in conflict decides the line. With /srv/web served, a place at
  // /srv/web/data is told to move, while a place at /srv may also be cured by serving another
  // folder.
  const fs::path real = realPlace(p.path);
  for (const fs::path& s : servedFolders) {
    if (s.empty()) continue;
    const fs::path served = realPlace(s);
    if (!nested(real, served)) continue;
    // Equality is taken out here because isInside accepts it, and the line has its own word for
    // it.
    const bool inside = isInside(real, served) && real != served;
    return std::string(p.label) + " " + real.string() +
           (real == served ? " 就是" : inside ? " 位于" : " 包含") + whose + "提供网页的文件夹 " +
           served.string() + (inside ? " 之中" : "") + "，其中的文件会被任何人取走：" +
           (inside || real == served
                ? "请用 " + std::string(p.setting) + " 把" + p.label + "放到提供网页的文件夹以外。"
                : "请用 --web（或 --static）指定" + std::string(p.label) + "以外的文件夹，或用 " + p.setting + " 把" +
                      p.label + "放到别处。");
  }
  return std::nullopt;
}

// The link itself is examined, not its target, so a dangling link counts as there. A path that
// cannot be examined counts as absent.
bool isThere(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

}  // namespace

std::optional<std::string> servedRootRefusal(const ServedFolders& f) {
  // Resolved like the folders of the climb below, which must recognise this store and pass over
  // it: servedFolderRefusal judges it and names its setting.
  const fs::path ownStore = realPlace(f.registryRoot);
  // The data folders of this installation: its own, the one its store
  // records, and those of the store's other hosts.
  std::vector<fs::path> dataFolders{realPlace(f.data)};
  // The folder the store records may differ from --data, so both are kept.
  if (const auto system = systemFolderOf(f.registryRoot, f.data)) dataFolders.push_back(realPlace(*system));
  // Only this machine's entries count, since another machine's paths name folders over there.
  try {
    if (const auto listed = sys::ServedList(f.registryRoot).read())
      for (const sys::ServedEntry& e : *listed)
        if (e.machine == sys::thisMachine()) dataFolders.push_back(realPlace(e.data));
  } catch (const std::runtime_error&) {
    // the hosts' list tells more data folders; unread, the others stand
  }
  // Equality is tested first, as isInside would otherwise report a folder as lying inside itself.
  const auto refusal = [](const fs::path& root, const std::string& label, const fs::path& place,
                          const std::string& said = "") {
    const std::string named = label + " " + place.string() + said;
    return "本服务器提供网页的文件夹 " + root.string() +
           (root == place                 ? " 就是" + named
            : isInside(root, place)       ? " 位于" + named + " 之中"
                                          : " 包含" + named) +
           "，那里的文件不能提供给任何人：请用 --web（或 --static）指定另一个文件夹。";
  };
  for (const fs::path& s : f.served) {
    if (s.empty()) continue;
    const fs::path root = realPlace(s);
    // Both directions count: a served folder above a data folder would give it away just as one
    // within it.
    for (const fs::path& d : dataFolders)
      if (nested(root, d)) return refusal(root, "数据文件夹", d);
    // The climb starts at the served folder itself: /srv/b/web is followed by /srv/b, /srv and /.
    // A store at /srv/b/registry that records /srv/b refuses it; one that records /srv/b/data does
    // not.
    for (fs::path a = root;; a = a.parent_path()) {
      if (a != ownStore && storeIn(a)) return refusal(root, "注册表存储", a);
      if (const fs::path record = a / std::string(sys::kPlaceOwnerName); isThere(record))
        return refusal(root, "文件夹", a, "（它存有安装的记录 " + record.string() + "）");
      // Another installation's store beside the root: its data folder,
      // where its store records one, closes what lies in it.
      if (const fs::path store = a / "registry"; realPlace(store) != ownStore && storeIn(store))
        if (const auto system = systemFolderOf(store); system && isInside(root, realPlace(*system)))
          return refusal(root, "另一个安装的数据文件夹", realPlace(*system));
      // The file system's root is its own parent, so without this stop, placed after the root has
      // been examined, the loop would not end.
      if (!a.has_relative_path()) break;
    }
  }
  return std::nullopt;
}

std::optional<std::string> servedFolderRefusal(const ServedFolders& f, const std::string& connectText) {
  // Private places come before the upload folder, so when both conflict the line is about the
  // private one.
  for (const PrivatePlace& p : privatePlaces(f, connectText))
    if (auto line = placeInServedRefusal(p, f.served)) return line;
  if (closedUntilJudged(f.uploads)) return std::nullopt;
  return uploadFolderServedRefusal(f);
}

std::optional<std::string> uploadFolderServedRefusal(const ServedFolders& f) {
  const fs::path uploads = realPlace(f.uploads);
  for (const fs::path& s : f.served) {
    if (s.empty()) continue;
    const fs::path served = realPlace(s);
    // Only this direction is refused: uploads in /srv/web/file under a served /srv/web pass,
    // uploads in /srv above it do not.
    if (isInside(served, uploads))
      return "上传文件夹 " + uploads.string() + (served == uploads ? " 就是" : " 包含") + "本服务器提供网页的文件夹 " +
             served.string() + "：请用 LUMORA_UPLOAD_DIR 指定另一个上传文件夹，或用 --web 指定另一个网页文件夹。";
  }
  // Here the test runs the other way, and the checkout's web folder itself is refused too. An
  // empty checkoutWeb skips it.
  if (!f.checkoutWeb.empty()) {
    const fs::path checkout = realPlace(f.checkoutWeb);
    if (isInside(uploads, checkout))
      return "上传文件夹 " + uploads.string() + " 位于源代码的网页文件夹 " + checkout.string() +
             " 之中，上传的文件属于安装的数据：请用 LUMORA_UPLOAD_DIR 指定源代码以外的上传文件夹。";
  }
  return std::nullopt;
}

// Paths are returned as they were given, links unresolved, and a folder that is both data and
// system folder may appear twice.
std::vector<fs::path> privateFoldersOf(const ServedFolders& f, const std::string& connectText) {
  std::vector<fs::path> out;
  for (const PrivatePlace& p : privatePlaces(f, connectText)) out.push_back(p.path);
  for (const Place& p : placesOf(f.registryRoot, f.data))
    if (p.kind == PlaceKind::System) out.push_back(p.path);
  return out;
}

std::vector<fs::path> privateFilesOf(const ServedFolders& f) {
  std::vector<fs::path> out = sys::ArchiveRecord(f.registryRoot).files();
  // A path saved before the tool recorded its archives. As saved: where it
  // really lies is read by the host's places' thread, since it may lie on a
  // file server that does not answer.
  for (const Place& p : placesOf(f.registryRoot, f.data))
    if (p.kind == PlaceKind::Archive) {
      out.push_back(p.path);
      // The partial file's name follows from the archive's, so it is listed whether or not it
      // exists now.
      out.push_back(sys::archivePartialOf(p.path));
    }
  return out;
}

// Only the first served folder is searched, and only its top level; static roots are not looked
// at.
std::optional<std::string> strayFileFolderNotice(const ServedFolders& f, const std::optional<fs::path>& uploadsReal) {
  if (f.served.empty() || f.served.front().empty()) return std::nullopt;
  const fs::path web = f.served.front();
  // By its path while its host judges it.
  const fs::path uploads = uploadsReal ? *uploadsReal : realPlaceUnlessClosed(f.uploads);
  std::string found;
  std::error_code ec;
  // A web folder that is missing or unreadable sets ec at once, so the loop is skipped and there
  // is no notice.
  for (fs::directory_iterator it(web, ec), end; !ec && it != end; it.increment(ec)) {
    if (!iequals(it->path().filename().string(), "file") || !it->is_directory(ec)) continue;
    // Resolving the entry lets a link named "file" that leads to the upload folder pass as the
    // upload folder.
    if (realPlace(it->path()) == uploads) continue;
    found += (found.empty() ? "" : "、") + it->path().string();
  }
  if (found.empty()) return std::nullopt;
  return "网页文件夹中的 " + found + " 不是上传文件夹，任何地址都不提供其中的文件；上传的文件保存在 " + uploads.string() +
         "，由 /file/ 提供。";
}

std::string ServingFolder::whose() const { return host ? host->said() : "注册表存储记录的Web服务器"; }

std::vector<ServingFolder> foldersServedBy(const fs::path& registryRoot, const std::optional<fs::path>& earlierWeb) {
  std::vector<ServingFolder> out;
  const auto listed = sys::ServedList(registryRoot).read();
  // Only a missing list falls back to earlierWeb; a list that is there but empty yields no
  // folders.
  if (!listed) {
    if (earlierWeb && !earlierWeb->empty()) out.push_back({*earlierWeb, std::nullopt});
    return out;
  }
  for (const sys::ServedEntry& e : *listed)
    for (const fs::path& f : e.folders) out.push_back({f, e});
  return out;
}

std::optional<std::string> embeddedFolderServedRefusal(const fs::path& registryRoot, const std::string& connectText) {
  const fs::path embedded = embeddedFolderOf(connectText, systemFolderOf(registryRoot));
  if (embedded.empty()) return std::nullopt;
  const auto web = sys::RegistryStore(registryRoot).read(std::string(kQuellinKey) + std::string(kWebFolderValue));
  std::vector<ServingFolder> served;
  // Unlike servedRootRefusal, which goes on without the list, an unreadable list refuses here: a
  // served folder could not be ruled out before the text is saved.
  try {
    served = foldersServedBy(registryRoot, web ? std::optional<fs::path>(*web) : std::nullopt);
  } catch (const std::runtime_error& e) {
    return unreadListText(registryRoot, e);
  }
  // One folder is passed at a time so that the line can name the host serving it.
  for (const ServingFolder& s : served)
    if (auto line = placeInServedRefusal(embeddedPlace(embedded), {s.folder}, s.whose())) return line;
  return std::nullopt;
}

std::optional<std::string> savedArchiveNotice(const ServedFolders& f) {
  const auto saved = sys::RegistryStore(f.registryRoot).read(std::string(kQuellinKey) + "SysBackUp");
  if (!saved || saved->empty()) return std::nullopt;
  // Resolved first, so that an archive path reaching a served folder through a link is noticed.
  const fs::path archive = realPlace(*saved);
  for (const fs::path& s : f.served) {
    if (s.empty()) continue;
    const fs::path served = realPlace(s);
    if (!isInside(archive, served)) continue;
    // The system folder the store records wins over --data. With /srv/oa, the command gets the
    // full path there, quoted for the shell, while the sentence shows only the file name.
    const fs::path beside = systemFolderOf(f.registryRoot, f.data).value_or(f.data) / "Quellin系统备份.tar.zst";
    return commandStep("自动备份保存的备份文件 " + *saved + " 位于本服务器提供网页的文件夹 " + served.string() +
           " 之中，QuellinBackUp 不会在那里写备份文件，到期的自动备份都不会进行：请为自动备份另选提供网页的文件夹以外的备份文件；"
           "要让自动备份改用数据文件夹中的 " + beside.filename().string() + " 并按保存的调度运行，请运行",
           "QuellinBackUp", f.registryRoot, "--auto " + shellWord(beside.string()));
  }
  return std::nullopt;
}

// The line says that nothing was written, so it is true only when given before the first write.
std::string unreadListText(const fs::path& registryRoot, const std::exception& e) {
  return "无法读取注册表存储中Web服务器提供的文件夹的记录 " + sys::ServedList(registryRoot).file().string() + "（" +
         e.what() + "），不知道哪些文件夹会被任何人取走，没有写入任何内容：请让本程序的账户可以读取它。";
}

}  // namespace lumora::config
