// The table of page classes: programmatic identifier ("QuellinSystemTwo.
// PQlogin") to factory, and address ("/login.asp", any letter case) to
// identifier; beside it the rules by which the records of each module open
// the stored files they list (runtime/files/file_access decides with them).
// Each module fills it from its page tables.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"
#include "runtime/frame/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::frame {

enum class PageKind {
  Document,  // an ordinary page
  Media,     // streams a picture or media: may be loaded by <img>/<video>
  Script,    // answers script: may be loaded by <script src> of this site's pages
  // A sign-in or reset page: another origin's post reaches it (without the
  // session), and it answers with its own refusal box; every other page's
  // is refused by the host before it runs.
  SignIn,
  // A list or view that changes nothing on a GET: a link to it followed
  // from another site is followed again from the site itself, which the
  // session cookie then accompanies.
  View,
};

// Who a page runs for besides staff. Staff: it asks for a staff sign-in.
// Outsiders: it also runs for a visitor or a portal customer and keeps
// nothing for them. Counts: as Outsiders, but writes for them values of a
// fixed size only (readings, a sign-in's or a chat's counts, a new
// password), which grow by nothing they send. Stores: it stores what they
// send (rows, text, files, names, mails), each store within the outsiders'
// bounds (runtime/files/portal_bounds). The page sweep runs every page as
// a visitor and as a customer, and fails one that runs for a visitor
// without one of these marks, or keeps a write of theirs marked neither
// Counts nor Stores.
enum class Reach { Staff, Outsiders, Counts, Stores };

// What one kind of record says of a stored file (a name under the upload
// folder, such as "M-37-1.pdf"): no record of this kind lists it; one does,
// but the reader may open none of those; or the reader may open one.
enum class FileAnswer { NotListed, Closed, Open };

// Up to three values of one row that lists a stored file, as text (NULL
// stays NULL): what a listing decides by.
using FileRow = std::array<Value, 3>;

// Who of one session reads the records of a kind that shows pictures, as
// SQL the /file/ guard puts into its one look-up, so that every record that
// lists a picture counts, however many.
struct PictureReaders {
  enum class Reach { Nobody, Everyone, Some };
  Reach reach = Reach::Nobody;
  // Some: a condition over the record r ("r.UserName = ?"), which may hold
  // EXISTS over other tables, with its values in order.
  std::string where;
  std::vector<Value> params;
  // Some, where the session's own records of the kind are few and found by
  // index: a query of their keys as the column K, with its values. A
  // picture that many records list is then looked for among these instead
  // of its records being read one after another.
  std::string keys;
  std::vector<Value> keyParams;
  // Some, for the part of a rule that SQL cannot hold (a walk up a tree):
  // asked with the keys of listing records the condition did not open, a
  // batch at a time, until one opens.
  std::function<bool(PageContext& ctx, const std::vector<Value>& keys)> more;
};

// A kind of record whose rows name stored files in one column that an index
// serves. The /file/ guard finds the rows of every listing for a name in one
// statement; `decide` is asked only when rows were found, and applies the
// rule of the list that offers the record, for the session of ctx (staff,
// portal customer or nobody).
struct FileListing {
  std::string from;                  // tables and joins: "OA_DocAttachments a JOIN OA_Document d ON ..."
  std::string nameColumn;            // "a.FileName"
  std::vector<std::string> columns;  // at most three expressions handed to decide
  std::string condition;             // a further condition of literals only, or empty
  std::function<FileAnswer(PageContext& ctx, const std::vector<FileRow>& rows)> decide;
  // A kind whose pictures OA_PictureFile lists under these Sources, in
  // place of a table of its own: `from` is then the record's table with
  // the alias r ("OA_Work_Plan r"), `nameColumn` its key ("r.ZQID") and
  // `condition` which rows of the table are such records; `readers` takes
  // the place of `decide`, and only rows of pictures the record shows count.
  std::vector<std::string> pictureSources = {};
  std::function<PictureReaders(PageContext& ctx)> readers = {};
};

// A kind of record that a listing cannot find by one column (a path made of
// an account and a key): the rule looks the name up itself, and answers
// NotListed at once for names that are not of its shape.
using FileRule = std::function<FileAnswer(PageContext& ctx, std::string_view storedName)>;

class PageRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Page>()>;
  struct Entry {
    std::string progId;     // "QuellinSystemTwo.PQlogin"
    std::string library;    // "QuellinSystemTwo"
    std::string className;  // "PQlogin"
    std::string address;    // "/login.asp"; empty for classes no address maps to
    PageKind kind = PageKind::Document;
    Reach reach = Reach::Staff;
    Factory make;
  };

  template <class P>
  void add(std::string progId, std::string address, PageKind kind = PageKind::Document,
           Reach reach = Reach::Staff) {
    add(std::move(progId), std::move(address), [] { return std::make_unique<P>(); }, kind, reach);
  }
  template <class P>
  void add(std::string progId, std::string address, Reach reach) {
    add<P>(std::move(progId), std::move(address), PageKind::Document, reach);
  }
  // Throws std::logic_error on a duplicate identifier or address (letter
  // case ignored) or a malformed identifier.
  void add(std::string progId, std::string address, Factory make,
           PageKind kind = PageKind::Document, Reach reach = Reach::Staff);

  // Adds the files of one kind of record; `name` says which in reports and
  // tests. Throws std::logic_error on a duplicate name or more than three
  // columns.
  void addFileListing(std::string name, FileListing listing);
  void addFileRule(std::string name, FileRule rule);
  struct NamedFileListing {
    std::string name;
    FileListing listing;
  };
  struct NamedFileRule {
    std::string name;
    FileRule answer;
  };
  const std::vector<NamedFileListing>& fileListings() const { return fileListings_; }
  const std::vector<NamedFileRule>& fileRules() const { return fileRules_; }
  // The one statement over every listing but the pictures': rows of
  // (Listing, V1, V2, V3, Spelling), Listing the listing's place and
  // Spelling the stored name as the row spells it; one "?" per branch,
  // each the stored name, and fileListingParameters of them.
  const std::string& fileListingSql() const { return fileListingSql_; }
  std::size_t fileListingParameters() const { return fileListingParameters_; }

  const Entry* byAddress(std::string_view path) const;
  const Entry* byProgId(std::string_view progId) const;
  std::vector<const Entry*> all() const;

 private:
  std::vector<std::unique_ptr<Entry>> entries_;
  std::map<std::string, const Entry*, ILess> byAddress_;
  std::map<std::string, const Entry*, ILess> byProgId_;
  std::vector<NamedFileListing> fileListings_;
  std::vector<NamedFileRule> fileRules_;
  std::string fileListingSql_;
  std::size_t fileListingParameters_ = 0;
  void checkFileRuleName(const std::string& name) const;
};

}  // namespace lumora::runtime::frame
