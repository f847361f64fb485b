// The vehicle save: which posts add, change or store nothing; the values
// checked before the write; the photo kept as sent or refused; the notice for
// a plate already registered, also when two adds of one plate meet.
#include <gmock/gmock.h>

#include <thread>

#include "runtime/frame/page_runner.h"
#include "testkit/cases.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::FilePart;
using testkit::Fields;
using testkit::Reply;
using lumora::testkit::PrintTo;

// Each test posts the vehicle form to one page and then checks both sides of the result: the reply
// (a redirect with a notice, a page, or an empty body) and the rows now in OA_Car. form() builds
// the post, and the Save fixture seeds the vehicles it may hit and sends it. Three tables of cases
// vary the mode with key and plate, one field's value, or the photo, while the rest of the post
// stays acceptable. The last test leaves the fixture's post helper aside and runs the dispatcher
// from several threads, with a session and request for each.
const std::string kSave = "/car/Car_InforDo.asp";
// The start of a little-endian TIFF: a picture no browser shows in a page.
const std::string kTiffBytes("II*\0\x08\0\0\0\x01\0\0\x01\x03\0\x01\0\0\0\x01\0\0\0", 22);

// The message is encoded but the return address is not. Tests compare the whole string, so a
// change in wording, encoding or return page fails them.
std::string box(const std::string& msg) {
  return "../MessageBoxURL.asp?msg=" + urlEncode(msg) + "&url=car/Car_List.asp";
}

// The form's fields as the browser posts them, with `changes` on top.
Fields form(const std::string& mode, const std::string& key, const Fields& changes = {}) {
  // The values are chosen to be told apart from the seeded rows: no seeded vehicle has the plate
  // 苏E777 or the name 面包车, so finding either proves a write. The empty weight, date and persons
  // fields let an edit show what it does with a blank.
  Fields f = {{"CodeNumber", "苏E777"}, {"CarName", "面包车"}, {"CarType", ""},    {"CarStatus", ""},
              {"TRCode", "五菱"},       {"Gcode", "G1"},         {"ShiftCode", "S1"}, {"Weight", ""},
              {"AllowWeight", ""},      {"FrontMen", ""},        {"FZUnit", "车管所"}, {"FZDate", ""},
              {"RzDate", ""},           {"UseDate", ""},         {"UseOil", "8升"},    {"CarFee", "5"},
              {"AllowMen", ""},         {"OwnerName", "公司"},   {"OwnerAddress", "路1号"}, {"Remark", "备注"}};
  // An empty mode leaves the field out altogether instead of sending it blank.
  if (!mode.empty()) f.insert(f.begin(), {"AddOrEdit", mode});
  // The key goes second after a mode and first without one: "edit" gives AddOrEdit, OAID,
  // CodeNumber, while "" gives OAID, CodeNumber. It is sent even when empty.
  f.insert(f.begin() + (mode.empty() ? 0 : 1), {"OAID", key});
  for (const auto& [k, v] : changes) {
    // A change overwrites the field of that name, and an unknown name is appended after the inner
    // loop, when no reference into the list is in use. Changes can set a field but not remove one;
    // a test that needs a field missing erases it afterwards.
    bool found = false;
    for (auto& [fk, fv] : f)
      if (fk == k) fv = v, found = true;
    if (!found) f.emplace_back(k, v);
  }
  return f;
}

// Seeds two living vehicles and the key of a deleted one before each test, then signs in a user
// who may save.
class Save : public testkit::VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    // The lower-case letter and trailing space are deliberate. The cases post 京A12345, so the
    // duplicate notice appears only if plates are compared without regard to case or the space at
    // the end.
    other_ = car("京a12345 ", "别的车");
    // The extra columns hold values that an edit with blank fields must leave alone, such as 7 for
    // the weight and 2020-01-02 for the date.
    own_ = car("沪B100", "本车", {{"Weight", 7.0}, {"FZDate", Value(Date{2020, 1, 2})}, {"AllowMen", 5}});
    // Inserting and then deleting gives a key that the table really handed out but that no longer
    // has a row.
    gone_ = car("gone", "gone");
    exec("DELETE FROM OA_Car WHERE OAID = ?", {gone_});
    // The second argument grants the right that the save asks for; a user signed in without it
    // gets an empty page.
    signIn("keeper", {"CHKCAR01"});
  }
  // Sends multipart even when there is no file, because the page answers an ordinary post with an
  // empty body.
  Reply save(const Fields& fields, const std::vector<FilePart>& files = {}) { return postMultipart(kSave, fields, files); }
  // Returns the plate exactly as stored, so a lost trailing space or a changed letter case shows.
  std::string plateOf(long long key) { return scalar("SELECT CodeNumber FROM OA_Car WHERE OAID = ?", {key}).toText(); }
  long long other_ = 0, own_ = 0, gone_ = 0;
};

// Added, Changed and Gone answer with a redirect to the message box. Duplicate is a notice page
// without a redirect, Empty has neither redirect nor body, and Report is the error report.
enum class Outcome { Added, Changed, Duplicate, Gone, Empty, Report };

// The key is a word such as "own" or "gone" and not a number, because the cases are built before
// any fixture has inserted its rows. The test body swaps in the real key.
struct OutcomeCase {
  std::string name, mode, key, plate;
  Outcome outcome;
};

class SaveOutcomes : public Save, public ::testing::WithParamInterface<OutcomeCase> {};

// Every mode against every key and plate: the key decides an edit, the plate
// an add; another letter case of the mode, or none, stores nothing.
std::vector<OutcomeCase> outcomeCases() {
  // The name becomes part of the test's name, the value is what gets posted. Four modes, four keys
  // and three plates make 48 cases.
  struct Named { std::string name, value; };
  const Named modes[] = {{"Add", "add"}, {"Edit", "edit"}, {"CapitalEdit", "Edit"}, {"NoMode", ""}};
  const Named keys[] = {{"Existing", "own"}, {"Deleted", "gone"}, {"EmptyKey", ""}, {"LetterKey", "abc"}};
  const Named plates[] = {{"NewPlate", "苏E777"}, {"OthersPlate", "京A12345"}, {"OwnPlate", "沪B100"}};
  std::vector<OutcomeCase> out;
  for (const Named& m : modes)
    for (const Named& k : keys)
      for (const Named& p : plates) {
        // Empty stands for the modes that match neither branch below, which are "Edit" and the
        // missing one.
        Outcome o = Outcome::Empty;
        // An add ignores the key: with "own" and 京A12345 it is still a Duplicate, and 沪B100 is one
        // too, since the seeded own vehicle holds it.
        if (m.value == "add") o = p.value == "苏E777" ? Outcome::Added : Outcome::Duplicate;
        // An edit ignores the plate: "own" with 京A12345 is Changed although another vehicle has
        // that plate. An empty key counts as a vehicle that does not exist, while "abc" is no
        // number and ends in the report.
        if (m.value == "edit") o = k.value == "own" ? Outcome::Changed : k.value == "abc" ? Outcome::Report : Outcome::Gone;
        out.push_back({m.name + "_" + k.name + "_" + p.name, m.value, k.value, p.value, o});
      }
  return out;
}

TEST_P(SaveOutcomes, AddsChangesOrStoresNothing) {
  const OutcomeCase& c = GetParam();
  const std::string key = c.key == "own" ? std::to_string(own_) : c.key == "gone" ? std::to_string(gone_) : c.key;
  // Counted before the post, so the checks below do not depend on how many vehicles the fixture
  // seeds.
  const long long before = cars();
  const Reply r = save(form(c.mode, key, {{"CodeNumber", c.plate}}));
  switch (c.outcome) {
    case Outcome::Added:
      EXPECT_EQ(r.location, box("新建车辆信息成功"));
      EXPECT_EQ(cars(), before + 1);
      // Plate and name are matched together, so the additional row must be the one that was
      // posted.
      EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Car WHERE CodeNumber = ? AND CarName = '面包车'", {c.plate}).toInt64(), 1);
      break;
    case Outcome::Changed:
      EXPECT_EQ(r.location, box("更新车辆信息成功"));
      EXPECT_EQ(cars(), before);
      EXPECT_EQ(plateOf(own_), c.plate);
      EXPECT_EQ(scalar("SELECT CarName FROM OA_Car WHERE OAID = ?", {own_}).toText(), "面包车");
      break;
    case Outcome::Duplicate:
      // The duplicate notice is the reply itself, and its button steps back in the browser's
      // history to the form.
      EXPECT_FALSE(r.location);
      EXPECT_THAT(r.body, HasSubstr("<title>系统提示</title>"));
      EXPECT_THAT(r.body, HasSubstr("Quellin 系统提示"));
      EXPECT_THAT(r.body, HasSubstr("&nbsp;&nbsp;对不起<br><br>&nbsp;&nbsp;库中存在相同车牌号码的车辆记录，请返回修改。"));
      EXPECT_THAT(r.body, HasSubstr("value=\"返回\" class=\"buttons02\" onclick=\"window.history.go(-1)\""));
      EXPECT_EQ(cars(), before);
      break;
    case Outcome::Gone:
      EXPECT_EQ(r.location, box("该车辆不存在，可能已被删除！"));
      EXPECT_EQ(cars(), before);
      break;
    case Outcome::Empty:
      EXPECT_FALSE(r.location);
      EXPECT_EQ(r.body, "");
      EXPECT_EQ(cars(), before);
      break;
    case Outcome::Report:
      EXPECT_THAT(r.body, HasSubstr(" Routine : PQCarcarinfordo.I_init"));
      EXPECT_EQ(cars(), before);
      break;
  }
  // Rows the post was not meant to touch are checked for the other outcomes too; an equal row
  // count alone would miss an update of the wrong vehicle.
  if (c.outcome != Outcome::Changed) {
    EXPECT_EQ(plateOf(own_), "沪B100");
    EXPECT_EQ(scalar("SELECT CarName FROM OA_Car WHERE OAID = ?", {own_}).toText(), "本车");
  }
  // Holds for all 48 cases, including the edit that gives the own vehicle the same plate.
  EXPECT_EQ(plateOf(other_), "京a12345 ");
}

// The joined names are unique and use only letters, digits and underscores, as GoogleTest requires
// of a parameter name.
INSTANTIATE_TEST_SUITE_P(Vehicles, SaveOutcomes, ::testing::ValuesIn(outcomeCases()),
                         [](const auto& info) { return info.param.name; });

// The order matters: the GET and the plain post run while the keeper is signed in, so the right
// cannot be what stops them. Then comes a user without the right, and last a new session, which
// gets a script for the top window instead of an empty body.
TEST_F(Save, WithoutTheRightOrAPostNothingIsStoredOrWritten) {
  const long long before = cars();
  EXPECT_EQ(get(kSave).body, "");
  EXPECT_EQ(post(kSave, form("add", "")).body, "");
  signIn("clerk");
  const Reply r = save(form("add", ""));
  EXPECT_EQ(r.body, "");
  EXPECT_FALSE(r.location);
  EXPECT_EQ(cars(), before);
  newSession();
  EXPECT_THAT(save(form("add", "")).body, HasSubstr("top.location.href"));
  EXPECT_EQ(cars(), before);
}

TEST_F(Save, APostWithoutTheRemarkStoresAnEmptyOne) {
  Fields f = form("add", "");
  // form() cannot leave a field out, so the pair is taken from the finished list.
  std::erase_if(f, [](const auto& kv) { return kv.first == "Remark"; });
  save(f);
  const Value remark = scalar("SELECT Remark FROM OA_Car WHERE CodeNumber = '苏E777'");
  // The remark must be an empty text and not NULL, unlike an empty number or date on an add, which
  // is stored as NULL.
  EXPECT_TRUE(remark.isText());
  EXPECT_EQ(remark.toText(), "");
}

// What a field's value becomes: stored, the stored value kept, or the
// whole save refused with the report and nothing stored.
enum class Field { Stored, Kept, Refused };
// Stored and Kept are checked the same way, through the expected text, and differ only in what
// they tell the reader. Refused takes its own path and leaves expected unused.
struct FieldCase {
  std::string name, mode, field, value;
  Field outcome;
  std::string expected;  // the stored value's text; "" for NULL
};

class SaveFields : public Save, public ::testing::WithParamInterface<FieldCase> {};

// One field departs from an otherwise acceptable form, so a refusal can be put down to that field.
TEST_P(SaveFields, NumbersDatesAndWidthsAreCheckedBeforeTheWrite) {
  const FieldCase& c = GetParam();
  const long long before = cars();
  const std::string key = c.mode == "edit" ? std::to_string(own_) : "";
  const Reply r = save(form(c.mode, key, {{c.field, c.value}}));
  if (c.outcome == Field::Refused) {
    EXPECT_THAT(r.body, HasSubstr(" Routine : PQCarcarinfordo.I_init"));
    EXPECT_FALSE(r.location);
    EXPECT_EQ(cars(), before);
    // The form carries the name 面包车, so finding 本车 shows that the edit wrote no part of the row
    // before the bad value was noticed.
    EXPECT_EQ(scalar("SELECT CarName FROM OA_Car WHERE OAID = ?", {own_}).toText(), "本车");
    return;
  }
  // Stops here on a refusal, since after a failed add there would be no row to read below.
  ASSERT_TRUE(r.location) << r.body;
  const long long target =
      c.mode == "edit" ? own_ : scalar("SELECT OAID FROM OA_Car WHERE CodeNumber = '苏E777'").toInt64();
  // A column name cannot be bound as a parameter, so it is joined into the statement. The field in
  // a case must therefore be spelled as the column is.
  const Value stored = scalar("SELECT " + c.field + " FROM OA_Car WHERE OAID = ?", {target});
  if (c.expected.empty()) {
    EXPECT_TRUE(stored.isNull()) << stored.toText();
  } else if (stored.kind() == Value::Kind::Date) {
    // Compared as dates, so "2024-3-5" posted and "2024-03-05" expected meet as one day. The
    // expected text must itself parse, because the result is dereferenced unchecked.
    EXPECT_EQ(stored.toDate(), *Date::parse(c.expected));
  } else {
    EXPECT_EQ(stored.toText(), c.expected);
  }
}

// The pairs show how the mode matters: an empty Weight becomes NULL on an add but leaves the
// stored 7 on an edit, and blanks count as empty. For the width, 50 x are stored, while 车 and 50
// x, 51 characters, are refused.
INSTANTIATE_TEST_SUITE_P(
    Vehicles, SaveFields,
    ::testing::Values(
        FieldCase{"EmptyWeightOnAddStaysEmpty", "add", "Weight", "", Field::Stored, ""},
        FieldCase{"EmptyWeightOnEditKeepsTheStoredOne", "edit", "Weight", "", Field::Kept, "7"},
        FieldCase{"FractionWeight", "add", "Weight", "12.5", Field::Stored, "12.5"},
        FieldCase{"NegativeWeight", "add", "Weight", "-3", Field::Stored, "-3"},
        FieldCase{"WeightWithAUnit", "edit", "Weight", "12 kg", Field::Refused, ""},
        FieldCase{"BlankWeightCountsAsEmpty", "edit", "Weight", "   ", Field::Kept, "7"},
        FieldCase{"EmptyDateOnEditKeepsTheStoredOne", "edit", "FZDate", "", Field::Kept, "2020-01-02"},
        FieldCase{"PaddedDate", "add", "FZDate", "2024-03-05", Field::Stored, "2024-03-05"},
        FieldCase{"UnpaddedDate", "edit", "FZDate", "2024-3-5", Field::Stored, "2024-03-05"},
        FieldCase{"ImpossibleDate", "add", "FZDate", "2024-02-30", Field::Refused, ""},
        FieldCase{"BlankDateCountsAsEmpty", "add", "FZDate", "   ", Field::Stored, ""},
        FieldCase{"FractionOfPersons", "edit", "AllowMen", "1.5", Field::Refused, ""},
        FieldCase{"WholePersons", "edit", "AllowMen", "12", Field::Stored, "12"},
        FieldCase{"NameOfFiftyCharacters", "add", "CarName", std::string(50 * 3, 'x').substr(0, 50), Field::Stored,
                  std::string(50, 'x')},
        FieldCase{"NameOfFiftyOneCharacters", "add", "CarName", "车" + std::string(50, 'x'), Field::Refused, ""},
        FieldCase{"TypeThatIsNoNumber", "add", "CarType", "x", Field::Refused, ""},
        FieldCase{"EmptyTypeIsNone", "add", "CarType", "", Field::Stored, ""},
        FieldCase{"TypeKey", "edit", "CarStatus", "12", Field::Stored, "12"}),
    [](const auto& info) { return info.param.name; });

// The photo: any non-empty file within the photo page's bound is stored
// byte for byte, whatever its type (the photo page sends what is no picture
// as a download); a larger one is refused and nothing is stored; never is
// a file dropped under a success.
enum class Photo { None, Stored, Refused };
// sendsFile tells a post without a file part from one whose part is empty; both succeed and leave
// the photo NULL.
struct PhotoCase {
  std::string name;
  bool sendsFile;
  std::string bytes;
  Photo outcome;
};
class SavePhotos : public Save, public ::testing::WithParamInterface<PhotoCase> {};

TEST_P(SavePhotos, EveryFileSentIsKeptAsThePhotoOrRefused) {
  const PhotoCase& c = GetParam();
  std::vector<FilePart> files;
  // File name and type claim a JPEG whatever the bytes are, so the HTML, SVG and TIFF cases also
  // show that a mismatch is no ground for refusal.
  if (c.sendsFile) files.push_back({"CarPicture", "car.jpg", "image/jpeg", c.bytes});
  const Reply r = save(form("add", ""), files);
  if (c.outcome == Photo::Refused) {
    EXPECT_FALSE(r.location);
    EXPECT_THAT(r.body, HasSubstr("Routine : PQCarcarinfordo.I_init"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Car WHERE CodeNumber = '苏E777'").toInt64(), 0);
    return;
  }
  ASSERT_EQ(r.location, box("新建车辆信息成功")) << r.body;
  const db::Recordset rs = query("SELECT CarName, CarPicture FROM OA_Car WHERE CodeNumber = '苏E777'");
  ASSERT_FALSE(rs.eof());
  EXPECT_EQ(rs["CarName"].toText(), "面包车");
  if (c.outcome == Photo::Stored) {
    // The kind is asserted first, so that the bytes are read only from a value that holds bytes.
    ASSERT_EQ(rs["CarPicture"].kind(), Value::Kind::Bytes);
    // EXPECT_TRUE over == keeps up to 7,500,000 bytes out of the message when the comparison
    // fails.
    EXPECT_TRUE(rs["CarPicture"].rawBytes() == c.bytes);
  } else {
    EXPECT_TRUE(rs["CarPicture"].isNull());
  }
}

// The two large files bracket the bound: 7,500,000 bytes are stored and 8,000,000 refused. The
// exact limit between them is not pinned down here.
INSTANTIATE_TEST_SUITE_P(Vehicles, SavePhotos,
                         ::testing::Values(PhotoCase{"NoFile", false, "", Photo::None},
                                           PhotoCase{"EmptyFile", true, "", Photo::None},
                                           PhotoCase{"Png", true, testkit::pngBytes(), Photo::Stored},
                                           PhotoCase{"Jpeg", true, testkit::kJpegBytes, Photo::Stored},
                                           PhotoCase{"Gif", true, testkit::kGifBytes, Photo::Stored},
                                           PhotoCase{"Tiff", true, kTiffBytes, Photo::Stored},
                                           PhotoCase{"HtmlNamedJpg", true, testkit::kHtmlBytes, Photo::Stored},
                                           PhotoCase{"Svg", true, testkit::kSvgBytes, Photo::Stored},
                                           PhotoCase{"LargestSent", true, testkit::pngBytes(7500000), Photo::Stored},
                                           PhotoCase{"BeyondWhatThePhotoPageSends", true, testkit::pngBytes(8000000),
                                                     Photo::Refused}),
                         [](const auto& info) { return info.param.name; });

// The steps build on each other: the GIF must survive an edit without a file and then one with a
// file beyond the bound, before the small PNG replaces it.
TEST_F(Save, AnEditWithoutAFileKeepsThePhotoAndOneWithAFileReplacesIt) {
  exec("UPDATE OA_Car SET CarPicture = ? WHERE OAID = ?", {Value::bytes(testkit::kGifBytes), own_});
  save(form("edit", std::to_string(own_)));
  EXPECT_TRUE(scalar("SELECT CarPicture FROM OA_Car WHERE OAID = ?", {own_}).rawBytes() == testkit::kGifBytes);
  save(form("edit", std::to_string(own_)), {{"CarPicture", "x.png", "image/png", testkit::pngBytes(8000000)}});
  EXPECT_TRUE(scalar("SELECT CarPicture FROM OA_Car WHERE OAID = ?", {own_}).rawBytes() == testkit::kGifBytes);
  save(form("edit", std::to_string(own_)), {{"CarPicture", "x.png", "image/png", testkit::pngBytes()}});
  EXPECT_TRUE(scalar("SELECT CarPicture FROM OA_Car WHERE OAID = ?", {own_}).rawBytes() == testkit::pngBytes());
}

// A photo the browser shows as no picture (a TIFF) is kept, reported as
// kept, and served as it is sent: typed, never sniffed, as a download.
TEST_F(Save, APhotoOfAnyTypeIsKeptAndServedAsADownload) {
  const Reply r = save(form("add", ""), {{"CarPicture", "car.tif", "image/tiff", kTiffBytes}});
  ASSERT_EQ(r.location, box("新建车辆信息成功")) << r.body;
  const Value key = scalar("SELECT OAID FROM OA_Car WHERE CodeNumber = '苏E777'");
  const Reply shown = get("/car/showPhoto.asp", {{"OAID", key.toText()}});
  EXPECT_EQ(shown.status, 200);
  EXPECT_TRUE(shown.body == kTiffBytes);
  EXPECT_EQ(shown.header("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(shown.header("Content-Disposition"), "attachment");
  // "application/octet-stream" is 24 characters long, so whatever follows it in the header, such
  // as a charset, is ignored.
  EXPECT_EQ(shown.contentType.substr(0, 24), "application/octet-stream");
}

// Trimming would drop the outer spaces, encoding would turn <b> into &lt;b&gt;, and tidying line
// ends would lose the \r; each would fail a comparison here.
TEST_F(Save, TextIsStoredAsPostedNeitherTrimmedNorEncoded) {
  save(form("add", "", {{"CarName", " <b>\"车\"</b> & "}, {"Remark", "a\r\n</textarea>"}}));
  const db::Recordset rs = query("SELECT CarName, Remark FROM OA_Car WHERE CodeNumber = '苏E777'");
  EXPECT_EQ(rs["CarName"].toText(), " <b>\"车\"</b> & ");
  EXPECT_EQ(rs["Remark"].toText(), "a\r\n</textarea>");
}

// Two keepers add one plate at the same moment: one vehicle, one notice.
TEST_F(Save, TwoAddsOfOnePlateAtOnceStoreOneVehicle) {
  constexpr int kAdds = 6;
  // Sized before the threads start, so each writes its own element and needs no lock.
  std::vector<std::string> answers(kAdds);
  std::vector<std::thread> threads;
  const std::string boundary = "----RaceBoundary";
  // Built by hand because the threads call the dispatcher directly. They share this text and only
  // read it, so it must be finished before the first one starts.
  std::string body;
  for (const auto& [k, v] : form("add", "", {{"CodeNumber", "粤Z999"}}))
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + k + "\"\r\n\r\n" + v + "\r\n";
  // The two dashes after the boundary mark the end of a multipart body.
  body += "--" + boundary + "--\r\n";
  for (int i = 0; i < kAdds; ++i) {
    // The index is captured by value because the loop goes on changing it; the rest is shared by
    // reference and stays alive until the join.
    threads.emplace_back([&, i] {
      // Session, request and response belong to one thread. The environment with its pages and
      // database is what the adds share and compete for.
      Session s("RACE-" + std::to_string(i));
      s.set("UserName", "sa");
      s.set("islongin", "true");
      Request::Init init;
      init.method = "POST";
      init.path = kSave;
      init.headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + boundary);
      init.body = body;
      Request request(std::move(init));
      Response response;
      runtime::Dispatcher(env_, *env_.pages).run(request, response, s);
      // A success is a redirect and a duplicate is a page, so one string per thread holds
      // whichever came back.
      answers[i] = response.redirectTarget().value_or(response.body());
    });
  }
  // The answers and the table may be read only after all threads have ended.
  for (auto& t : threads) t.join();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Car WHERE CodeNumber = '粤Z999'").toInt64(), 1);
  // One success and five duplicate notices account for all six adds, so none may end in an error
  // report or an empty page.
  EXPECT_EQ(std::count(answers.begin(), answers.end(), box("新建车辆信息成功")), 1);
  EXPECT_EQ(std::count_if(answers.begin(), answers.end(),
                          [](const std::string& a) { return a.find("库中存在相同车牌号码的车辆记录") != std::string::npos; }),
            kAdds - 1);
}

}  // namespace
}  // namespace lumora
