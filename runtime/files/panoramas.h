// The panoramas that the panorama fields (环视影像型) of user-defined
// records hold. A field holds an address; the record's form shows the
// picture it names, so a panorama is the upload-folder picture of that
// address as the form resolves it. A picture the panorama dialog stored
// opens to its uploader until a saved record holds it; then it is listed in
// Usr_Panorama, which opens it to staff (and a customer's to him), until no
// saved record holds it. Usr_Panorama is keyed by the name alone, so an
// edit or a delete asks every panorama field whether another record still
// holds the name. The save pages, the delete pages and the upgrade use it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/files/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::files {

// The stored name of the editor picture that a record's form shows for a
// panorama field's value, as the form renders it: the value trimmed, shown
// only where it may be a link, resolved against the form's own address
// (both record forms lie at the site's root) on any host, its query and
// fragment dropped. None when that is no picture of the upload folder.
std::optional<std::string> panoramaPicture(std::string_view value);

// A panorama field: the table its column stands in (as the database names
// it) and the column.
struct PanoramaField {
  std::string table, column;
};

// Every panorama field whose column exists.
std::vector<PanoramaField> panoramaFields(db::Connection& conn);

// The values the panorama fields of the table hold in its rows whose
// `keyColumn` is one of `keys`: read by a delete before its DELETE.
std::vector<std::string> panoramaValuesOf(db::Connection& conn, std::string_view table, std::string_view keyColumn,
                                          const std::vector<Value>& keys);

// Every value the table's panorama fields hold (only the field `column`,
// when one is named), read by a page that drops the table or the field.
std::vector<std::string> everyPanoramaValue(db::Connection& conn, std::string_view table, std::string_view column = {});

// Of the names, those a saved record's panorama field shows now.
std::unordered_set<std::string> heldPanoramas(db::Connection& conn, const std::vector<std::string>& names);

// Every name the saved records' panorama fields show, each once.
std::vector<std::string> everyHeldPanorama(db::Connection& conn);

// A picture a saved record's panorama field shows: the record's table and,
// for a customer's record, his account; for a record whose table keeps
// who saved it last (an application's UserName), that account.
struct HeldPanorama {
  std::string name, table, customer, writer;
};

// Every picture the saved records' panorama fields show, once a record.
std::vector<HeldPanorama> panoramaHolders(db::Connection& conn);

// In the save's or the delete's transaction, on the page's connection,
// after the record is written or deleted: lists as panoramas the pictures
// of `values` (what the saved record's panorama fields hold) that the
// session stored itself, with the customer who stored one; a name already
// listed stays as it is. The pictures of `before` (what the fields held
// before the edit, or what the deleted records held) that the record no
// longer shows leave the list unless another saved record shows them, and
// count as unlisted from now.
void listPanoramas(PageContext& ctx, const std::vector<std::string>& values,
                   const std::vector<std::string>& before = {});

// In the caller's transaction, after records, a field or a table went:
// the pictures the values showed that no saved record's panorama field
// shows any more leave the list and count as unlisted from `at` (universal
// time).
void unlistPanoramas(db::Connection& conn, const std::vector<std::string>& values, const Date& at);

}  // namespace lumora::runtime::files
