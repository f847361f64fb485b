// The inputs of the user-defined fields (Usr_Fields) on the record forms
// that store them: the engine's record form and the customer portal's
// registration and profile form write one row per definition with the
// definition's hidden inputs and its visible inputs by type, run one client
// check over them, and their saves turn the posted inputs into the stored
// value of each type alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/files/upload.h"
#include "runtime/frame/page.h"
#include "runtime/output/namespace.h"

namespace lumora::runtime::output {

// The field definitions of a data table, in plsx, then UsrID order.
db::Recordset fieldDefinitions(PageContext& ctx, std::string_view tableName);

// The options of a list field after its empty first option, as (value,
// text): its own items (several: trimmed values, texts as stored; fewer
// than two: the stored text whole), or the first column of its statement,
// run read-only; a refused or failing statement offers none.
std::vector<std::pair<std::string, std::string>> listOptions(PageContext& ctx, const db::Row& definition);

// What a definition whose column the data table lacks gets.
enum class MissingColumn {
  Report,  // the standard error report (the form cannot be filled)
  Skip,    // no row; the later definitions keep their numbers
};

// How a form writes its field rows.
struct FieldRows {
  bool edit = false;             // the inputs show the stored values
  std::string evenColour;        // the background of the even rows (the odd ones are #f2f8ff)
  bool boldLabel = false;        // the display name in bold
  bool definitionInputs = true;  // the hidden myzdmc and zdqsz (the save matches fields by name)
  bool spacedDefaults = false;   // a new panorama, memo or e-mail field shows a blank before its default
  MissingColumn missing = MissingColumn::Report;
  // The picture page's address for the record, up to its zdmc parameter:
  // "Usr_showpic.asp?CurrentUsrID=..&TableType=..&UsrID=..".
  std::string pictureAddress;
};

// Writes one row per definition, numbered by its position from 1, with the
// stored value of its column in `record` (edit mode); `columns` are the data
// table's columns. Returns the number of definitions, shown or not.
int writeFieldRows(PageContext& ctx, const FieldRows& rows, const db::Recordset& definitions,
                   const std::vector<std::string>& columns, const std::optional<db::Row>& record);

// The client helpers the field check uses, for a script block of the form:
// vbTrim, allIn, refuse(message, input), lengthFits(length, rule) and
// openWin(url), the 520 by 330 window of the form.
extern const std::string_view kFieldCheckHelpers;

// The body of IsNotOkNewRecord after the form's own fixed checks (with `f`
// the form): the checks of every defined field read from its hidden
// definition inputs, numbers without inputs passed by; it fills xlxl<i> of
// the lists, returns true and closes the function.
extern const std::string_view kFieldChecksScript;

// The stored text of a date-time field from its posted parts (field number
// `n`): year-month-day and a blank, then hour:minute:second, each part
// zero-padded and cut to its width.
std::string dateTimeValue(const UpLoadClass& up, const db::Row& definition, const std::string& n);

// A download link as stored: an address that does not start with "http"
// gets this server and the save page's folder in front.
std::string linkValue(const Request& request, const std::string& posted);

// The bytes of the picture posted in the field when they are a JPEG, GIF,
// PNG or BMP picture of at most maxBytes (0: no limit of its own); nullopt
// when no file came or it was refused, which leaves the column as it is.
std::optional<Value> postedPicture(UpLoadClass& up, std::string_view field, std::size_t maxBytes);

// The first refusal the form's client check gives the posted inputs of
// field number `n` of definition `d`, with the check's own text; nullopt
// when they pass. `adding`: a required picture must come with a new record.
std::optional<std::string> fieldRefusal(UpLoadClass& up, const db::Row& d, const std::string& n, bool adding);

// Sets the column of definition `d` in the record from the inputs of field
// number `n`, by type: date-time from its parts, lists from xlxl<n>, a link
// (left as it is when none was posted), a picture within maxPictureBytes
// (left as it is when none or a refused one came), any other type as text.
// A definition whose column the record lacks (after its key) raises the
// missing-field error.
void storeFieldValue(db::Recordset& record, UpLoadClass& up, const Request& request, const db::Row& d,
                     const std::string& n, std::size_t maxPictureBytes);

}  // namespace lumora::runtime::output
