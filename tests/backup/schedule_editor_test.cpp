// The schedule editor's mapping between its controls and the element.
#include "backup/schedule_editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/value/vb.h"
#include "testkit/cases.h"

namespace lumora::backup {
namespace {

using lumora::testkit::PrintTo;
using ::testing::ElementsAreArray;

// Drives the schedule editor without a window: each test sets fields of its controls, then checks
// what saving writes to the element, what opening puts back, or what the helper functions say of
// the controls. Opening comes before saving where an element is involved, since a save keeps
// values of the opened element that the chosen options do not replace. The clock is handed to the
// constructor, the open and the save, so results do not depend on the day of the run. The helper
// at dereferences the parse result unchecked, so its text must be a valid date.
Date at(const char* text) { return *Date::parse(text); }
const Date kNow = at("2004-7-16 15:00:00");

// hour and minute are what the time control holds, on a 24-hour clock; hr, min and ampm are the
// attribute texts expected from them.
struct HourCase {
  std::string name;
  int hour, minute;
  std::string hr, min, ampm;
};
class OnceHours : public ::testing::TestWithParam<HourCase> {};

// optFreq 0 is the choice of one run a day, which makes the save write the Freq_Once attributes
// from dtpFreqTime.
TEST_P(OnceHours, SplitIntoTwelveHoursAndTheFlag) {
  ScheduleEditor editor(kNow);
  editor.ScheduleXML_Open(LoadXmlText("<schedule/>"), kNow);
  editor.controls.optFreq = 0;
  editor.controls.dtpFreqTime = {GetParam().hour, GetParam().minute};
  const XmlElement e = editor.ScheduleXML_Save(kNow);
  EXPECT_EQ(GetXmlAttribute(&e, "Freq_Once_Hr", ""), GetParam().hr);
  EXPECT_EQ(GetXmlAttribute(&e, "Freq_Once_Min", ""), GetParam().min);
  EXPECT_EQ(GetXmlAttribute(&e, "Freq_Once_AMPM", ""), GetParam().ampm);
}

// Only hours above 12 lose 12 and set the flag: 14 becomes 2 with 1, and 23 becomes 11 with 1.
// Noon stays 12 with flag 0, because the reader adds 12 hours for the flag and would carry 12 with
// 1 into the next day. Midnight stays 0.
INSTANTIATE_TEST_SUITE_P(Editor, OnceHours,
                         ::testing::Values(HourCase{"Afternoon", 14, 30, "2", "30", "1"},
                                           HourCase{"Noon", 12, 5, "12", "5", "0"},
                                           HourCase{"AfterMidnight", 0, 10, "0", "10", "0"},
                                           HourCase{"LateEvening", 23, 59, "11", "59", "1"}),
                         [](const auto& info) { return info.param.name; });

// The second editor sees nothing but the saved element, so a tick lost on either way shows. chkDay
// has eight slots, and slot 0 stays 0.
TEST(Editor, TickedWeekdaysSurviveSavingAndOpening) {
  ScheduleEditor editor(kNow);
  editor.ScheduleXML_Open(LoadXmlText("<schedule/>"), kNow);
  editor.controls.optOccurs = 1;
  editor.controls.txtOccursWeek = "2";
  editor.controls.chkDay[2] = 1;
  editor.controls.chkDay[7] = 1;
  const XmlElement saved = editor.ScheduleXML_Save(kNow);
  ScheduleEditor again(kNow);
  again.ScheduleXML_Open(saved, kNow);
  EXPECT_THAT(again.controls.chkDay, ElementsAreArray({0, 0, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(again.controls.optOccurs, 1);
  EXPECT_EQ(again.controls.txtOccursWeek, "2");
}

// A save writes the fields of the chosen occurrence over the opened element and leaves the rest.
// Here weekly is chosen, so the 9 typed for days is dropped and the opened 4 stays.
TEST(Editor, TheOtherOccurrencesFieldsStayAsOpened) {
  XmlElement opened = LoadXmlText("<schedule/>");
  opened.set("Occurrence", "2");
  opened.set("Occurs_Monthly_Each_Day", "20");
  opened.set("Occurs_Monthly_Each_Num", "3");
  opened.set("Occurs_DailyNum", "4");
  ScheduleEditor editor(kNow);
  editor.ScheduleXML_Open(opened, kNow);
  EXPECT_EQ(editor.controls.txtNumofDays, "4");  // every control is set, whatever the occurrence
  editor.controls.optOccurs = 1;
  editor.controls.txtNumofDays = "9";  // not the chosen occurrence: not saved
  const XmlElement saved = editor.ScheduleXML_Save(kNow);
  EXPECT_EQ(GetXmlAttribute(&saved, "Occurrence", ""), "1");
  EXPECT_EQ(GetXmlAttribute(&saved, "Occurs_Monthly_Each_Day", ""), "20");
  EXPECT_EQ(GetXmlAttribute(&saved, "Occurs_Monthly_Each_Num", ""), "3");
  EXPECT_EQ(GetXmlAttribute(&saved, "Occurs_DailyNum", ""), "4");
}

// A file that cannot be loaded yields an error element, which opens like a schedule with no
// attributes. The number of days falls back to 1, the other counts to 0. Both dates are composed
// from year, month and day 0: year 2000, back one month to December 1999, back one day to 30
// November.
TEST(Editor, TheErrorElementOpensAsTheDefaults) {
  ScheduleEditor editor(kNow);
  editor.ScheduleXML_Open(LoadXmlFile("/nonexistent/sysconfig.xml"), kNow);
  const EditorControls& c = editor.controls;
  EXPECT_EQ(c.optOccurs, 0);
  EXPECT_EQ(c.txtNumofDays, "1");
  EXPECT_EQ(c.txtOccursWeek, "0");
  EXPECT_EQ(c.lstMonthlyDays, "0");
  EXPECT_EQ(c.txtNumofMonths, "0");
  EXPECT_EQ(c.optFreq, 0);
  EXPECT_EQ(c.clstFreqInterval, 0);
  EXPECT_EQ(c.clstFreqIntervalText, "小时");
  EXPECT_EQ(c.lstFreqEvery, "0");
  EXPECT_EQ(c.opDurationEnd, 0);
  EXPECT_EQ(vb::formatGeneral(c.dtpDurationStart), "1999-11-30");
  EXPECT_EQ(vb::formatGeneral(c.dtpDurationEnd), "1999-11-30");
}

// The unit decides the list, 0 to 60 for minutes and 0 to 12 for hours, but not the text: 45 stays
// even when the hours list does not hold it.
TEST(Editor, TheUnitRefillsTheCountAndKeepsItsText) {
  ScheduleEditor editor(kNow);
  editor.controls.lstFreqEvery = "45";
  editor.setUnitText("分");
  EXPECT_EQ(editor.controls.lstFreqEveryItems, numberItems(0, 60));
  EXPECT_EQ(editor.controls.lstFreqEvery, "45");
  editor.setUnitText("小时");
  EXPECT_EQ(editor.controls.lstFreqEveryItems, numberItems(0, 12));
  EXPECT_EQ(editor.controls.lstFreqEvery, "45");
}

// enabledOf returns a snapshot, so it is asked again after each change of c. opDurationEnd 0 means
// that an end date applies, hence its box is enabled at 0.
TEST(Editor, TheOptionsEnableTheirControls) {
  ScheduleEditor editor(kNow);
  EditorControls& c = editor.controls;
  c.optMonthly = 1;
  EnabledControls e = enabledOf(c);
  EXPECT_TRUE(e.clstMonthlyWeek && e.clstMonthlyWeekDay && e.lstMonthlyEvery);
  EXPECT_FALSE(e.lstMonthlyDays || e.txtNumofMonths);
  c.optMonthly = 0;
  e = enabledOf(c);
  EXPECT_TRUE(e.lstMonthlyDays && e.txtNumofMonths);
  EXPECT_FALSE(e.clstMonthlyWeek || e.clstMonthlyWeekDay || e.lstMonthlyEvery);
  c.opDurationEnd = 0;
  EXPECT_TRUE(enabledOf(c).dtpDurationEnd);
  c.opDurationEnd = 1;
  EXPECT_FALSE(enabledOf(c).dtpDurationEnd);
  c.optFreq = 1;
  e = enabledOf(c);
  EXPECT_FALSE(e.dtpFreqTime);
  EXPECT_TRUE(e.lstFreqEvery && e.clstFreqInterval && e.dtpFreqIntervalStart && e.dtpFreqIntervalEnd);
}

TEST(Editor, NumberBoxesTakeDigitsAndControlKeysOnly) {
  EXPECT_TRUE(numberBoxTakes('7'));
  EXPECT_TRUE(numberBoxTakes(8));   // backspace
  EXPECT_TRUE(numberBoxTakes(9));   // tab
  EXPECT_TRUE(numberBoxTakes(13));  // enter
  EXPECT_FALSE(numberBoxTakes('a'));
  EXPECT_FALSE(numberBoxTakes('-'));
  // 0x4E00 has a low byte of 0, so a test of the low 8 bits alone would take it for a control
  // code.
  EXPECT_FALSE(numberBoxTakes(0x4E00));  // a Chinese character
  EXPECT_TRUE(numberBoxTakes(0x10000 + 5));  // its low 16 bits are a control code
}

// The start date of 2 August lies after the stored next run of 16 July, so it becomes the base.
// Its time of 10:00 does not count: the run falls at the start of that day's window, 9:15.
TEST(Editor, ANewStartDateAfterTheStoredNextRunIsTheFirstRun) {
  ScheduleEditor editor(kNow);
  XmlElement opened = LoadXmlText("<schedule/>");
  opened.set("NextActionDateTime", "2004-7-16 15:00:00");
  opened.set("LastActionDateTime", "2004-7-16 15:00:00");
  editor.ScheduleXML_Open(opened, kNow);
  editor.controls.optFreq = 1;
  editor.controls.dtpFreqIntervalStart = {9, 15};
  editor.controls.dtpFreqIntervalEnd = {17, 0};
  editor.controls.dtpDurationStart = at("2004-8-2 10:00:00");
  editor.controls.opDurationEnd = 1;
  const XmlElement saved = editor.ScheduleXML_Save(kNow);
  EXPECT_EQ(GetXmlAttribute(&saved, "NextActionDateTime", ""), "2004-8-2 9:15:00");
}

// Text that is no number is saved as 0, and a number beyond 16 bits is held at 32767. The 99999
// shows only in the second save, once daily is the chosen occurrence.
TEST(Editor, NumbersTooLargeForTheirFieldsDoNotEndTheProgram) {
  ScheduleEditor editor(kNow);
  editor.ScheduleXML_Open(LoadXmlText("<schedule/>"), kNow);
  editor.controls.txtNumofDays = "99999";
  editor.controls.optOccurs = 2;
  editor.controls.optMonthly = 1;
  editor.controls.lstMonthlyEvery = "x";
  const XmlElement saved = editor.ScheduleXML_Save(kNow);
  EXPECT_EQ(GetXmlAttribute(&saved, "Occurs_Monthly_Every_Num", ""), "0");
  editor.controls.optOccurs = 0;
  const XmlElement daily = editor.ScheduleXML_Save(kNow);
  EXPECT_EQ(GetXmlAttribute(&daily, "Occurs_DailyNum", ""), "32767");
}

}  // namespace
}  // namespace lumora::backup
