// The rules of a material bill that both bill pages keep (the bill form and
// the bill display's save road): reading and checking a posted bill before
// anything is written, its creation under a new number, its correction and
// its finance check, each in one transaction; and the load of a bill for
// the forms.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "materials/bill_kinds.h"
#include "materials/decimal.h"
#include "runtime/frame/page.h"

namespace lumora::materials::bills {

inline constexpr int kBillLines = 5;

struct PostedLine {
  std::string materialCode;  // CS_Number i
  std::optional<long long> csid;  // CSID i; a posted key that is no whole number is refused
  std::optional<Decimal> number, price, costPrice, totalMoney;
  std::string outReason;
};

struct PostedBill {
  std::array<PostedLine, kBillLines> lines;
  // The header: read and checked only for a creation or a correction.
  Date date;
  long long storeRoom = 0;
  std::string handleMan, materialMan;
};

// What the save reads of the post.
enum class PostedPart {
  Keys,      // the lines' CSID and CS_Number (the finance check)
  Contents,  // everything (creation and correction)
};

// The posted bill. For Contents every value is checked before any write:
// a real date (year, month, day), a store room that exists, every filled
// line's material existing and its quantity, price and amount (and a cost
// price when given) in the wire grammar, the people fields within 50
// characters. A refusal throws the error the page reports.
PostedBill readPostedBill(runtime::PageContext& ctx, PostedPart part);

// Stores a new bill of `kind` from the filled lines under the kind's next
// number, taken in the same transaction; nullopt (nothing stored, no number
// taken) when no line names a material.
std::optional<long long> createBill(runtime::PageContext& ctx, const BillKind& kind, const PostedBill& bill);

// Corrects the unchecked lines of bill `orderCode` of `kind`: a posted key
// whose material was cleared is deleted, a posted key rewritten (a kept
// stock-in line's empty cost price keeps the stored one), a line without
// key added under the number. Refused (the error the page reports,
// nothing stored) when a posted key names a line of the bill of another
// kind or the bill would hold more than five lines. The number of lines
// changed.
long long correctBill(runtime::PageContext& ctx, const BillKind& kind, const std::string& orderCode,
                      const PostedBill& bill);

// The finance check of the posted keys: each an unchecked stock-in or
// stock-out line of bill `orderCode`, checked in the order posted; its
// balance continues the material's newest checked line (the same request's
// lines included) and the line is stamped with the accountant, the check
// time and the next place in the material's check order. The materials'
// checks run one after another. The number of
// lines stamped (0 for a blank accountant).
long long checkBill(runtime::PageContext& ctx, const std::string& orderCode, const std::string& accountant,
                    const PostedBill& bill);

// The two saves that both bill pages answer, from the posted form: each
// tests its right (CHKFIN05; CHKFIN01 for "in", else CHKFIN02) and ends
// the page without it, and gives the result page's address. A creation
// needs the Target "in" or "out" exactly.
std::string checkFromPost(runtime::PageContext& ctx);
std::string createFromPost(runtime::PageContext& ctx);

// The result page's addresses.
std::string createdAddress(const BillKind& kind, long long number);
std::string correctedAddress(const BillKind& kind, const std::string& orderCode);
std::string checkedAddress();
// A save that did nothing: the message and the back button.
std::string nothingDoneAddress();

// One line of a loaded bill with its material's catalogue values (empty
// when the material has gone).
struct LoadedLine {
  Value csid, materialCode, number, price, costPrice, totalMoney, outReason;
  Value name, standard, model, unit, moneyUnit;
};

struct LoadedBill {
  std::vector<LoadedLine> lines;  // in entry (key) order
  // From the first line; empty without one.
  Value storeRoom, destRoom, handleMan, materialMan, financeMan, csDate;
  Decimal total;  // the sum of the lines' TotalMoney
};

// The lines of bill `orderCode` of `kind`. A bill of more than five lines
// throws the error the page reports.
LoadedBill loadBill(runtime::PageContext& ctx, const BillKind& kind, const Value& orderCode);

}  // namespace lumora::materials::bills
