// The store-room flow and the material flow: which lines they list, the
// side marks of transfers, the totals, the headings and the requests they
// refuse.
#include "tests/materials/report_fixture.h"

#include "testkit/cases.h"
#include "testkit/key_texts.h"

namespace lumora::materials {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::Line;
using testing::period;
using testing::rows;
using testing::with;
using testkit::PrintTo;

// Drives the two flow pages by storing bill lines, posting a period and reading the table rows out
// of the returned page. The fixture sets up two classes, two materials and three rooms, and its
// helpers turn a page into bill marks or a total. Most checks compare those short results; a few
// look at the markup itself. Lines have to be stored before the page is posted, and the rows come
// back in the order of entry, whatever their dates.
constexpr Date kFrom{2024, 3, 1}, kTo{2024, 3, 31};

class Flows : public testing::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    firstClass("01", "办公用品");
    secondClass("0101", "纸张");
    secondClass("0102", "笔");
    material("0101001", "复印纸", 200, 20);
    material("0102001", "中性笔");
    a_ = room("甲库");
    b_ = room("乙库");
    c_ = room("丙库");
  }
  // The kind decides the mark on the page: "0" gives C, "1" gives R and "3" gives Z, while "5" is
  // an application and isn't listed. The price equals the total because the quantity stays at the
  // default of one. The date is left alone too, and falls on 7 March 2024, inside the default
  // period.
  long long at(const std::string& kind, const std::string& order, const Value& from, const Value& to = Value::null(),
               const std::string& code = "0101001", double total = 10) {
    Line l;
    l.kind = kind;
    l.order = order;
    l.room = from;
    l.dest = to;
    l.code = code;
    l.total = total;
    l.price = total;
    return line(l);
  }
  // The room is the text of a key, or "all" for every room. An empty code asks for all materials.
  std::string roomFlow(const std::string& room, const std::string& code = "", const Date& from = kFrom,
                       const Date& to = kTo) {
    return post("/material/KuFangTJ.asp", with(period(from, to), {{"room", room}, {"cs_number1", code}})).body;
  }
  std::string materialFlow(const Date& from = kFrom, const Date& to = kTo) {
    return post("/material/MaterialAccountTJ.asp", period(from, to)).body;
  }
  // The bill-number cells of the flow's rows.
  std::vector<std::string> numbers(const std::string& body, int column = 1) {
    std::vector<std::string> out;
    for (const auto& r : rows(body, "TRText"))
      if (r[0] != "总计") out.push_back(r[column]);
    return out;
  }
  // The total is the last cell of the last row. When there is none, the whole page is returned
  // behind a marker, so that the failed comparison shows what came back.
  std::string total(const std::string& body) {
    const auto r = rows(body, "TRText");
    return r.empty() || r.back().empty() ? "(no total) " + body : r.back().back();
  }
  // Room keys, known only once SetUp has stored the rooms.
  long long a_ = 0, b_ = 0, c_ = 0;
};

// A transfer's mark in the flow of room 甲库, with or without a material.
struct SideCase {
  const char* name;
  // Positions in the array of room keys that the test builds, since the keys don't exist yet when
  // this table is made.
  int from, to;  // 0 甲库, 1 乙库, 2 丙库
  const char* mark;  // nullptr: not listed
};

// Seen from 甲库, a sent transfer carries (c), a received one (r), and one that stays within the
// room carries both letters. A transfer between two other rooms isn't listed.
const SideCase kSides[] = {
    {"Sent", 0, 1, "Z4(c)"},
    {"Received", 1, 0, "Z4(r)"},
    {"WithinTheRoom", 0, 0, "Z4(rc)"},
    {"Elsewhere", 1, 2, nullptr},
};

// The flag in the tuple says whether the request names a material, so that both forms of the query
// are held to the same marks.
class Sides : public Flows, public ::testing::WithParamInterface<std::tuple<SideCase, bool>> {};

TEST_P(Sides, MarkTheChosenRoomsSide) {
  const auto& [c, chosen] = GetParam();
  const long long keys[] = {a_, b_, c_};
  at("3", "4", keys[c.from], keys[c.to]);
  // This receipt is listed in every case, which tells a transfer that was left out from a page
  // without rows.
  at("1", "1", a_);
  const std::string code = chosen ? "0101001" : "";
  const auto one = numbers(roomFlow(std::to_string(a_), code));
  if (c.mark)
    EXPECT_THAT(one, ElementsAre(c.mark, "R1"));
  else
    EXPECT_THAT(one, ElementsAre("R1"));
  // With all rooms chosen there is no side to mark, so the transfer stands as plain Z4. It comes
  // first because it was entered first.
  EXPECT_THAT(numbers(roomFlow("all", code)), ElementsAre("Z4", "R1"));
}

INSTANTIATE_TEST_SUITE_P(Cases, Sides, ::testing::Combine(::testing::ValuesIn(kSides), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "OneMaterial" : "AllMaterials");
                         });

// Issues add and receipts subtract: 100 - 30 = 70.00. The transfer of 50 moves stock between rooms
// and leaves the total alone. After the second receipt it is 70 - 1000.5 = -930.50.
TEST_F(Flows, TheTotalIsTheIssuesLessTheReceipts) {
  at("0", "1", a_, Value::null(), "0101001", 100);
  at("1", "2", a_, Value::null(), "0101001", 30);
  at("3", "3", a_, b_, "0101001", 50);
  EXPECT_EQ(total(roomFlow("all")), "70.00");
  EXPECT_EQ(total(materialFlow()), "70.00");
  at("1", "4", a_, Value::null(), "0101001", 1000.5);
  EXPECT_EQ(total(roomFlow("all")), "-930.50");
  EXPECT_EQ(total(materialFlow()), "-930.50");
}

// The line of 31 March is entered before that of 1 March and must stay first, which shows that the
// rows aren't sorted by date. Both dates also prove that the ends of the period belong to it.
TEST_F(Flows, EntryOrderCheckedLinesOfThePeriod) {
  Line late;
  late.room = a_;
  late.order = "1";
  late.date = {2024, 3, 31};
  line(late);
  // The lines that follow are copies with a new order number and one other change, so each line
  // left out has a single reason for it.
  Line early = late;
  early.order = "2";
  early.date = {2024, 3, 1};
  line(early);
  Line unchecked = late;
  unchecked.order = "3";
  unchecked.finance = "";
  line(unchecked);
  Line application = late;
  application.order = "4";
  application.kind = "5";
  line(application);
  Line outside = late;
  outside.order = "5";
  outside.date = {2024, 4, 1};
  line(outside);
  EXPECT_THAT(numbers(roomFlow("all")), ElementsAre("R1", "R2"));
  EXPECT_THAT(numbers(materialFlow()), ElementsAre("R1", "R2"));
  // A period that starts after its end isn't an error; it selects no lines and totals 0.00.
  EXPECT_THAT(numbers(roomFlow("all", "", kTo, kFrom)), ElementsAre());
  EXPECT_EQ(total(roomFlow("all", "", kTo, kFrom)), "0.00");
}

TEST_F(Flows, GoneRowsDropTheirLines) {
  at("1", "1", a_);
  const long long gone = room("旧库");
  at("3", "2", gone, a_);  // received into the chosen room from a room that has gone
  material("0101002", "旧纸");
  at("1", "3", a_, Value::null(), "0101002");
  at("1", "4", a_, Value::null(), "0102001");
  // The rows are deleted only now because the lines above needed the room's key and the materials
  // to be stored.
  exec("DELETE FROM CS_MaterialRoom WHERE CSID = ?", {gone});
  exec("DELETE FROM CS_Material WHERE CS_Number = '0101002'");
  exec("DELETE FROM CS_MaterialSecondClass WHERE SecondClassID = '0102'");
  EXPECT_THAT(numbers(roomFlow(std::to_string(a_))), ElementsAre("R1"));
  EXPECT_THAT(numbers(roomFlow("all")), ElementsAre("R1"));
  EXPECT_THAT(numbers(materialFlow()), ElementsAre("R1"));
  EXPECT_EQ(total(materialFlow()), "-10.00");
}

TEST_F(Flows, TheStoreRoomFlowsRows) {
  at("3", "4", a_, b_);
  const std::string body = roomFlow(std::to_string(a_), "0101001");
  const auto r = rows(body, "TRText");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_THAT(r[0], ElementsAre("2024-3-7", "Z4(c)", "办公用品", "纸张", "复印纸", "1", "10.00", "10.00"));
  // The transfer's 10.00 stands in its row but not in the total.
  EXPECT_THAT(r[1], ElementsAre("总计", "-", "-", "-", "-", "-", "-", "0.00"));
  EXPECT_THAT(body, HasSubstr("colspan=\"2\">&nbsp;<a href=\"#\" onclick=\"window.open(&#39;MaterialOrderDis.asp?"
                              "OrderCode=4\\x26target=trans\\x26source=display&#39;"));
  EXPECT_THAT(body, HasSubstr(">&nbsp;Z4(c)&nbsp;</a>&nbsp;&nbsp;</td>"));
  EXPECT_THAT(body, HasSubstr("<font color=\"red\"> 甲库</font>"));
  EXPECT_THAT(body, HasSubstr("编号：0101001 &nbsp;&nbsp;&nbsp;&nbsp;规格：A4 &nbsp;&nbsp;&nbsp;&nbsp;单位：箱"
                              " &nbsp;&nbsp;&nbsp;&nbsp;品名：复印纸 &nbsp;&nbsp;&nbsp;&nbsp;"));
  EXPECT_THAT(body, HasSubstr("最高存量：200  &nbsp;&nbsp;&nbsp;&nbsp;最低存量：20 "));
  const std::string all = roomFlow("all");
  EXPECT_THAT(all, HasSubstr("<font color=\"red\">全部库房</font>"));
  EXPECT_THAT(all, Not(HasSubstr("编号：")));
}

// Neither bill has a destination, and a null there must not keep a line out of the flow of its own
// room or bring it into another.
TEST_F(Flows, AReceiptWithoutDestinationInItsRoomsFlow) {
  at("1", "1", a_);
  at("0", "2", b_);
  EXPECT_THAT(numbers(roomFlow(std::to_string(a_))), ElementsAre("R1"));
  EXPECT_THAT(numbers(roomFlow(std::to_string(b_))), ElementsAre("C2"));
}

TEST_F(Flows, RefusedRequests) {
  at("1", "1", a_);
  // An unknown material: the head only.
  const std::string unknown = roomFlow("all", "0109999");
  EXPECT_THAT(unknown, HasSubstr("</head>"));
  EXPECT_THAT(unknown, Not(HasSubstr("库房流水帐统计</font>")));
  // An unknown room: the heading up to the room's name, then the report.
  for (const std::string room : {"999", "abc", ""}) {
    const std::string body = roomFlow(room);
    EXPECT_THAT(body, HasSubstr("<font color=\"red\"> Error ")) << room;
    EXPECT_THAT(body, Not(HasSubstr("ISSUETBL"))) << room;
  }
  // A bad date: the report after the head.
  const std::string bad = post("/material/KuFangTJ.asp", {{"room", "all"}}).body;
  EXPECT_THAT(bad, HasSubstr("</head>"));
  EXPECT_THAT(bad, HasSubstr(" Error Type mismatch"));
  EXPECT_THAT(bad, HasSubstr("PQMatkufangtj.I_init"));
  const std::string badFlow = post("/material/MaterialAccountTJ.asp", {{"year1", "2024"}}).body;
  // Here the error opens the body, whereas the store-room flow has already written its head by
  // then.
  EXPECT_THAT(badFlow, ::testing::StartsWith(" Error Type mismatch"));
}

TEST_F(Flows, TheRoomKeyNamesTheRoomItSpellsOrNone) {
  // The room is inserted directly because the test needs this particular key.
  exec("INSERT INTO CS_MaterialRoom (CSID, StoreRoom, HandleMan) VALUES (?, '宽库', '')", {testkit::kWidestKey});
  for (const testkit::KeyText& k : testkit::keyTexts(testkit::Reading::Link)) {
    SCOPED_TRACE(k.name);
    const std::string body = roomFlow(k.text);
    // The two checks are opposites: a spelling gives either the room's name or the error, and
    // k.names says which one to expect.
    EXPECT_EQ(body.find("<font color=\"red\"> 宽库</font>") != std::string::npos, k.names);
    // A key that names no room: the heading, then the report; never a fault.
    EXPECT_EQ(body.find("<font color=\"red\"> Error ") != std::string::npos, !k.names);
  }
}

TEST_F(Flows, TheMaterialFlowsRows) {
  at("0", "5", a_, Value::null(), "0101001", 12.5);
  const std::string body = materialFlow();
  const auto r = rows(body, "TRText");
  ASSERT_EQ(r.size(), 2u);
  // This flow has one column more than the store-room flow, the room after the bill number. An
  // issue counts as positive in the total.
  EXPECT_THAT(r[0], ElementsAre("2024-3-7", "C5", "甲库", "办公用品", "纸张", "复印纸", "1", "12.50", "12.50"));
  EXPECT_THAT(r[1], ElementsAre("总计", "-", "-", "-", "-", "-", "-", "-", "12.50"));
  EXPECT_THAT(body, HasSubstr(">&nbsp;C5&nbsp;</a></td>"));
  EXPECT_THAT(body, HasSubstr("<font size=\"2\"></font>2024 年 3 月 1 日 --- 2024 年 3 月 31 日 "));
  EXPECT_THAT(body, HasSubstr("<title>物 资 流 水 帐 统 计 表</title>"));
}

}  // namespace
}  // namespace lumora::materials
