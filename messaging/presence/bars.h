// The bars of the online-people panel, as the panel page and its hidden
// refresh page both build them: one bar per department, or one per contact
// group of the user with a bar of everybody else, and for each bar its
// people with their presence. Each mode reads its lists in a few set-based
// queries (presence joined in), never one query per bar or per person.
#pragma once

#include <string>
#include <vector>

#include "runtime/frame/page.h"

namespace lumora::messaging::presence {

struct Person {
  std::string account, name, address, face;  // face: the picture number, "1" when none
  bool online = false;
};

struct Bar {
  std::string title;
  std::vector<Person> people;
};

enum class Grouping { Departments, Groups };

struct Panel {
  Grouping grouping = Grouping::Departments;
  long long count = 0;  // departments, or the user's contact groups
  std::vector<Bar> bars;
};

// The user's grouping: contact groups when the second settings flag is
// "2", departments otherwise (no settings row included).
Grouping groupingOf(runtime::PageContext& ctx, const std::string& account);

// The bars of `account` in the given mode.
Panel buildPanel(runtime::PageContext& ctx, const std::string& account, Grouping grouping);

// The person's face picture and name, both opening the one-to-one window.
std::string personIcon(const Person& p);
std::string personCaption(const Person& p);

// One bar's people column: a table with each person's framed picture, name
// and a spacer row. It holds no double quote, so the refresh page can send
// it inside a script string.
std::string peopleTable(const Bar& bar);

// The window opener every person entry calls.
extern const std::string_view kOpenSmallWindows;

}  // namespace lumora::messaging::presence
