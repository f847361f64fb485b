// The configuration component PQQuellin.quellin: hands the connection text
// kept in the registry store to the pages and the tools. Stateless: every
// call reads the store again.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace lumora::config {

inline constexpr const char* kQuellinKey = "HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\";
// The machine key that protects values, in the registry store's folder.
inline constexpr const char* kMachineKeyFile = "machine.key";
// The error number of a value that is not in the store (the registry's own
// "cannot open key" number).
inline constexpr long kRegistryValueMissing = -2147024894;
// Any other failure to read the store or to unprotect a value.
inline constexpr long kRegistryReadFailed = -2147024891;

// The installation's folders under the component's key, which the server
// records at its start and the backup tool reads.
inline constexpr std::string_view kSysPathValue = "syspath";
// The upload folder the hosts serve, when it is not <syspath>/file.
inline constexpr std::string_view kUploadFolderValue = "UploadFolder";
// The web folder the hosts serve, so an archive is never put there.
inline constexpr std::string_view kWebFolderValue = "WebFolder";

// The store's own id, 32 hex digits made at its first use. The databases
// its hosts serve carry it in kStoreMarkTable (config/store_mark.h), so
// that hosts and tools tell the installation's own databases from another
// installation's on one database server.
inline constexpr std::string_view kStoreIdValue = "StoreID";
inline constexpr const char* kStoreMarkTable = "OA_StoreMark";
std::string storeId(const std::filesystem::path& root);
// The id as the store holds it, none when it has none yet (made by none).
std::optional<std::string> readStoreId(const std::filesystem::path& root);

// What a sign-in proves, kept in OA_SharedValue on either engine: the
// values whose names begin so (the sign-in generations, the addresses
// where accounts proved their passwords, and the key that signs the
// known-browser passes). A restore keeps the installation's own over the
// archive's, and writes kSignInsRestoredValue afresh, at which every
// session is judged again against the restored accounts.
// The database's own identity (runtime/frame/sign_ins.h) is one of them,
// so that a restore keeps the served database's.
inline constexpr std::string_view kDatabaseIdentityValue = "DatabaseIdentity";
inline constexpr std::array<std::string_view, 6> kSignInValuePrefixes = {
    "StaffSignIns.", "CustomerSignIns.", "LoginFailures.proved ", "LoginFailures.customer.proved ",
    "KnownBrowser.key", kDatabaseIdentityValue};
inline constexpr std::string_view kSignInsRestoredValue = "SignIns.restored";
// The accounts whose sign-in generations are named by the first two
// prefixes, each by its lower-cased name: a restore that changes an
// account's password or state (UserPassWord, AccountState) starts a new
// generation of it, which ends its sessions and revokes its passes as the
// change itself would; a restore of an archive of a schema before
// kSignInsKeptSchema, when the embedded engine kept none of this with the
// accounts, does so for every account.
struct SignInAccounts {
  std::string_view prefix;
  const char* table;
};
inline constexpr std::array<SignInAccounts, 2> kSignInAccounts = {
    {{kSignInValuePrefixes[0], "ZQ_UserInfor"}, {kSignInValuePrefixes[1], "ZQ_Customer"}}};
inline constexpr int kSignInsKeptSchema = 22;

// `syspath` trimmed of blanks and one trailing slash, as the restore reads it.
std::string normaliseSysPath(std::string_view raw);

// A tool's start: from now on what it writes for the installation of the
// store at `root` is the account's that owns its data folder (the folder
// `syspath` names, else the store's own), when the tool runs as root and
// that is another account (platform/sys/account_files.h).
void writeAsTheInstallation(const std::filesystem::path& root);

// Why a registry store cannot give its connection text, found before a
// program relies on it, so that one that cannot start says which file is at
// fault. A store without a connection text is no problem: a first start
// writes one.
struct StoreProblem {
  enum class Kind {
    Unreadable,   // the store (`path`) cannot be read
    KeyMissing,   // the text is protected and the machine key (`path`) is gone
    KeyUnusable,  // the machine key (`path`) is damaged or another store's
  };
  Kind kind;
  std::filesystem::path path;
  std::string why;  // the system's own reason
  // For a key missing or unusable: a key a cut-short restore set aside in
  // the store (machine.key.aside, .2, ...) that opens the text, if one does.
  std::filesystem::path opener;
};
std::optional<StoreProblem> storeProblem(const std::filesystem::path& root);
// The problem in one line for the administrator, with what to do about it.
std::string describe(const StoreProblem& problem);

// Why a program cannot keep its files in a folder: it is a file, it is
// missing (or cannot be made, when `make` asks for it) or it cannot be
// written; nullopt when a file can be made there. The folder is made only
// when `make` asks for it.
struct FolderProblem {
  enum class Kind { NotAFolder, Missing, NotWritable };
  Kind kind;
  std::string why;  // the system's own reason
};
enum class MakeFolder { No, Yes };
std::optional<FolderProblem> folderProblem(const std::filesystem::path& folder, MakeFolder make);

class quellin {
 public:
  // root: the registry store's folder (RegistryStore::defaultRoot() by default).
  quellin();
  explicit quellin(std::filesystem::path root);
  virtual ~quellin() = default;

  // Each reads its value; a protected value is returned unprotected, a plain
  // one unchanged. A missing value fails with VbError (the caller reports it).
  // The embedded database's folder in the connection text, when relative or
  // empty, is returned resolved against dataFolder(), so that every reader
  // opens the same file whatever its working folder.
  // Virtual so that tests can watch the reads.
  virtual std::string ConnectString() const;
  virtual std::string DataSource() const;
  virtual std::string UserName() const;
  virtual std::string PassWord() const;
  virtual Value GetAuthor() const;
  virtual Value GetVersion() const;

  // Used by the set-up tool: stores the connection text protected.
  void writeConnectString(const std::string& text) const;

  // The installation's data folder: the store's value `syspath`, which the
  // server records at its first start, or else the folder that holds the
  // store (a data folder's own store is its "registry" folder).
  std::filesystem::path dataFolder() const;

  const std::filesystem::path& root() const { return root_; }

 private:
  std::string readValue(const char* name) const;
  std::filesystem::path root_;
};

}  // namespace lumora::config
