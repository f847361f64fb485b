// The upload reader against small multipart posts built here: fields and
// lists, the size and type tests, picture sizes, saving, name confinement
// and broken bodies.
#include "runtime/files/upload.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/value/vb.h"
#include "testkit/cases.h"

namespace lumora::runtime {
namespace {

namespace fs = std::filesystem;

// One part of a post. fileName separates the two kinds of input: nullopt makes a text field, while
// an empty string is a file input for which no file was chosen, which the reader still lists as a
// file. contentType is written for file parts and ignored for text.
struct Part {
  std::string name;
  std::optional<std::string> fileName;  // set for a file input
  std::string data;
  std::string contentType = "application/octet-stream";
};

// Kept without the two hyphens that open a delimiter line. The Content-Type header carries this
// bare form; multipart(), head() and kB put "--" in front of it for the body.
constexpr std::string_view kBoundary = "----WebKitFormBoundary7MA4YWxkTrZu0gW";

// Lays the parts out in the order given, so tests can place a text field before or after a file.
// Names and data go in unescaped; a quote or a delimiter inside them would change the structure of
// the post.
std::string multipart(const std::vector<Part>& parts) {
  std::string b = "--" + std::string(kBoundary);
  std::string out;
  for (const Part& p : parts) {
    out += b + "\r\nContent-Disposition: form-data; name=\"" + p.name + "\"";
    // Tests whether the optional is set, not whether the name is empty, so file("f1", "", "")
    // still sends filename="" and stays a file input.
    if (p.fileName) out += "; filename=\"" + *p.fileName + "\"\r\nContent-Type: " + p.contentType;
    out += "\r\n\r\n" + p.data + "\r\n";
  }
  return out + b + "--\r\n";
}

Part text(std::string name, std::string value) { return {std::move(name), std::nullopt, std::move(value)}; }
Part file(std::string name, std::string fileName, std::string data,
          std::string type = "application/octet-stream") {
  return {std::move(name), std::move(fileName), std::move(data), std::move(type)};
}

// The low n bytes of v, least significant first: le(300, 2) gives 2C 01. Higher bytes are dropped
// without notice. GIF and BMP store their sizes this way.
std::string le(unsigned v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
  return s;
}
// The same bytes with the most significant first, as PNG and JPEG store sizes: be(300, 2) gives 01
// 2C.
std::string be(unsigned v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; --i) s += static_cast<char>(v >> (8 * i) & 0xFF);
  return s;
}

// The size follows the six-byte signature directly, two bytes for each side; the zero bytes after
// it are filler.
std::string gif(unsigned w, unsigned h) { return "GIF89a" + le(w, 2) + le(h, 2) + std::string(8, '\0'); }
// Sixteen filler bytes after "BM" put the width at offset 18 and the height at 22, four bytes
// each.
std::string bmp(unsigned w, unsigned h) {
  return "BM" + std::string(16, '\x01') + le(w, 4) + le(h, 4) + std::string(8, '\0');
}
// Signature, chunk length and "IHDR" fill 16 bytes, so the width stands at 16 and the height at
// 20. The literal holds zero bytes, hence the explicit length: without it the string would end at
// the first of them.
std::string png(unsigned w, unsigned h) {
  return std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16) + be(w, 4) + be(h, 4) + std::string(5, '\0');
}
// JFIF header, one quantisation segment, then the baseline frame header.
std::string jpeg(unsigned w, unsigned h) {
  // Offsets that the truncated cases below rely on: the JFIF part ends at 20, the quantisation
  // segment at 26, and the frame header starts there. A frame stores the height before the width,
  // so be(h, 2) comes first. A segment's length counts its own two bytes: 4 means two bytes of
  // payload.
  return std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20) +
         std::string("\xFF\xDB\x00\x04\x00\x01", 6) + std::string("\xFF\xC0\x00\x11\x08", 5) +
         be(h, 2) + be(w, 2) + std::string("\x03\x01\x22\x00", 4);
}

// Binary mode and a whole-buffer copy keep the bytes as stored. A file that cannot be opened reads
// as an empty string, so a missing file shows up as a content mismatch.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each reader gets a day of its own, so the name counter shared by the
// readers of the process starts afresh and names are predictable.
std::atomic<int> gDay{0};

// Gives a test its own web root and fixed clock, and builds readers over hand-made requests. The
// layout is web/file for stored uploads and web/helpdesk as the folder of the requesting page, so
// the save path "../file/" leads to web/file.
class Upload : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("lumora-upload-" + std::to_string(::getpid()) + "-" + std::to_string(gDay.load()));
    // A folder of the same name can remain from an earlier run that ended early and had the same
    // process id; its files would upset the checks that list the folder.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "web" / "file");
    fs::create_directories(dir_ / "web" / "helpdesk");
    server_.emplace(dir_ / "web", "/helpdesk");
    // The folder name above reads gDay before this line raises it, so both use the same number.
    // The first test runs on 5 January, the second on 6 January, all at 08:03:09.
    clock_.set(vb::dateAdd("d", gDay++, Date{2026, 1, 5, 8, 3, 9}));
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Makes a reader that has not parsed yet, so a test can still set limits, charset or save mode
  // before UpLoadDo. Heap allocation keeps the returned reference valid when a later call grows
  // the vectors.
  UpLoadClass& reader(std::string body) {
    Request::Init init;
    init.method = "POST";
    init.headers = {{"Content-Type", "multipart/form-data; boundary=" + std::string(kBoundary)}};
    init.body = std::move(body);
    requests_.push_back(std::make_unique<Request>(std::move(init)));
    readers_.push_back(std::make_unique<UpLoadClass>(*requests_.back(), *server_, clock_));
    readers_.back()->SavePath(Value("../file/"));
    return *readers_.back();
  }
  // Sets the mode before parsing because modes 0 and 1 save during UpLoadDo. The default of 2 only
  // parses, leaving the test to call Save, SaveNew or GetData itself. If parsing throws, no reader
  // is returned, so tests that expect a throw use reader().
  UpLoadClass& parsed(const std::vector<Part>& parts, int autoSave = 2) {
    UpLoadClass& up = reader(multipart(parts));
    up.AutoSave(Value(autoSave));
    up.UpLoadDo();
    return up;
  }
  // The first generated name of a reader made now, without its extension.
  std::string firstName() const {
    // The date without hyphens, then the milliseconds since midnight plus one. At 08:03:09 that is
    // 28989 seconds, so the name ends in 28989001. It holds only while no reader has yet taken a
    // name on this test's day.
    return vb::replace(vb::formatDateYMD(clock_.now()), "-", "") +
           std::to_string(static_cast<long long>(clock_.timer() * 1000) + 1);
  }
  // Lists everything in the folder, temporary files included, so a leftover of an unfinished save
  // shows up in comparisons. Sorted because a directory iterator promises no order.
  std::vector<std::string> uploads() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "web" / "file"))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path upload(const std::string& name) const { return dir_ / "web" / "file" / name; }

  fs::path dir_;
  std::optional<Server> server_;
  sys::FixedClock clock_{Date{2026, 1, 5, 8, 3, 9}};
  // Declared before readers_, and members are destroyed in reverse order, so the readers go before
  // the requests, server and clock they were built from.
  std::vector<std::unique_ptr<Request>> requests_;
  std::vector<std::unique_ptr<UpLoadClass>> readers_;
};

// Error() is -1 until UpLoadDo has run and 4 after an empty body. The two name lists then stay
// unset, which differs from a parsed post without text fields, whose FormItem is set but empty.
TEST_F(Upload, EmptyPostSetsError4AndRecordsNothing) {
  UpLoadClass& up = reader("");
  EXPECT_EQ(up.Error(), -1);
  up.UpLoadDo();
  EXPECT_EQ(up.Error(), 4);
  EXPECT_FALSE(up.FormItem.has_value());
  EXPECT_FALSE(up.FileItem.has_value());
  EXPECT_EQ(up.Form("anything").toText(), "");
  EXPECT_EQ(up.Version(), "Pexil UpLoadClass Version 2.0");
}

// Field names match in any letter case and repeated values join with a comma. The list keeps the
// first spelling and has an empty entry at index 0, so names count from 1: two fields give a size
// of 3. With no names at all there is no empty entry either.
TEST_F(Upload, ParsesOnceJoinsRepeatedFieldsAndListsNames) {
  UpLoadClass& up = parsed({text("title", "a"), text("body", "x"), text("Title", "b"),
                            file("f1", "", "")});
  EXPECT_EQ(up.Form("TITLE").toText(), "a,b");
  EXPECT_EQ(up.Form("title").toText(), "a,b");
  EXPECT_EQ(*up.FormItem, (std::vector<std::string>{"", "title", "body"}));
  EXPECT_EQ(*up.FileItem, (std::vector<std::string>{"", "f1"}));
  up.UpLoadDo();  // a second call changes nothing
  EXPECT_EQ(up.Form("title").toText(), "a,b");
  EXPECT_EQ(up.FormItem->size(), 3u);

  UpLoadClass& noText = parsed({file("f", "a.txt", "x")});
  EXPECT_TRUE(noText.FormItem->empty());
  EXPECT_EQ(noText.FileItem->size(), 2u);
}

// Runs in mode 0 to show that an empty file input is not saved even when saving is automatic. It
// gets _Err -1 and no _Size, and a later Save returns false instead of throwing.
TEST_F(Upload, FileWithoutDataIsListedWithErrMinusOne) {
  UpLoadClass& up = parsed({file("doc", "", "")}, 0);
  EXPECT_EQ(*up.FileItem, (std::vector<std::string>{"", "doc"}));
  EXPECT_EQ(up.Form("doc_Err").toInt32(), -1);
  EXPECT_EQ(up.Form("doc_Size").toText(), "");
  Value name = Value(0);
  EXPECT_FALSE(up.Save("doc", name));
  EXPECT_EQ(up.GetData("doc").toText(), "");
  EXPECT_TRUE(uploads().empty());
}

TEST_F(Upload, AttributesOfAFile) {
  // Eleven bytes with a zero byte, line breaks and a "--x" line that starts like a delimiter. The
  // length argument keeps what follows the zero byte; a parser that stopped at any of these would
  // report a smaller _Size.
  const std::string data = std::string("a\r\nb\0c\r\n--x", 11);
  const std::string body = multipart({text("t", "1"), file("doc", "C:\\My Docs\\报告.final.doc", data)});
  UpLoadClass& up = reader(body);
  up.AutoSave(Value(2));
  up.UpLoadDo();
  EXPECT_EQ(up.Error(), 0);
  EXPECT_EQ(up.Form("doc_Path").toText(), "C:\\My Docs\\");
  EXPECT_EQ(up.Form("doc_Name").toText(), "报告.final.doc");
  EXPECT_EQ(up.Form("doc_Ext").toText(), "doc");
  EXPECT_EQ(up.Form("doc_Type").toText(), "application/octet-stream");
  EXPECT_EQ(up.Form("DOC_SIZE").toInt64(), static_cast<long long>(data.size()));
  // _From is a zero-based offset into the raw request body, so body.substr(from, size) must give
  // back the file's data.
  const long long from = up.Form("doc_From").toInt64();
  EXPECT_EQ(body.substr(static_cast<std::size_t>(from), data.size()), data);
  EXPECT_EQ(up.Form("doc_Err").toText(), "");  // AutoSave 2 tests nothing yet
  EXPECT_EQ(up.GetData("doc").rawBytes(), data);
  EXPECT_TRUE(uploads().empty());

  // Both separators end the folder part, and it keeps the last one: "/tmp/x/a.b" gives "/tmp/x/".
  // A name without a point has an empty extension.
  UpLoadClass& plain = parsed({file("f", "README", "x"), file("g", "/tmp/x/a.b", "y")});
  EXPECT_EQ(plain.Form("f_Path").toText(), "");
  EXPECT_EQ(plain.Form("f_Name").toText(), "README");
  EXPECT_EQ(plain.Form("f_Ext").toText(), "");
  EXPECT_EQ(plain.Form("g_Path").toText(), "/tmp/x/");
}

// The extension is what follows the last point, with its case kept. One foreign character drops it
// whole instead of trimming it: "php%00" becomes empty, not "php". In "a.doc;.jpg" the last point
// leaves "jpg", so the semicolon plays no part.
TEST_F(Upload, StoredExtensionHoldsLettersAndDigitsOnly) {
  struct Case { std::string sent, ext; };
  const Case cases[] = {{"a.tar.GZ", "GZ"}, {"a.ph p", ""}, {"a.php%00", ""},
                        {"a.doc;.jpg", "jpg"}, {"a.", ""}, {"a.文档", ""}, {"a.mp3", "mp3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    UpLoadClass& up = parsed({file("f", c.sent, "data")});
    EXPECT_EQ(up.Form("f_Ext").toText(), c.ext);
  }
}

TEST_F(Upload, AutoSave0SavesUnderGeneratedNamesCountingUp) {
  const std::string first = firstName();
  UpLoadClass& up = parsed({file("a", "x.txt", "one"), file("b", "y", "two")}, 0);
  EXPECT_EQ(up.Form("a_Err").toInt32(), 0);
  EXPECT_EQ(up.Form("a").toText(), first + ".txt");
  // Raises the last digit alone, without a carry. That is enough because firstName() ends in 1
  // here: 28989001 becomes 28989002.
  const std::string second = first.substr(0, first.size() - 1) + std::to_string(first.back() - '0' + 1);
  EXPECT_EQ(up.Form("b").toText(), second);  // no extension, no point
  EXPECT_EQ(readFile(upload(first + ".txt")), "one");
  EXPECT_EQ(readFile(upload(second)), "two");
}

TEST_F(Upload, AutoSave1SavesUnderTheSentName) {
  UpLoadClass& up = parsed({file("a", "D:\\docs\\plan.doc", "v2")}, 1);
  EXPECT_EQ(up.Form("a").toText(), "plan.doc");
  EXPECT_EQ(readFile(upload("plan.doc")), "v2");
}

TEST_F(Upload, AutoSave2WritesNothingUntilSave) {
  UpLoadClass& up = parsed({file("a", "x.doc", "one"), file("b", "y.doc", "two")}, 2);
  EXPECT_TRUE(uploads().empty());
  EXPECT_EQ(up.Form("a_Err").toText(), "");

  // Computed after the parse and still right, because mode 2 takes no generated name until Save
  // asks for one.
  const std::string first = firstName();
  Value mode = Value(0);
  EXPECT_TRUE(up.Save("a", mode));
  EXPECT_EQ(mode.toText(), first + ".doc");  // written back into the caller's variable
  EXPECT_EQ(up.Form("a_Err").toInt32(), 0);
  EXPECT_EQ(up.Form("a").toText(), first + ".doc");

  Value name = Value("12-3.doc");
  EXPECT_TRUE(up.Save("b", name));
  EXPECT_EQ(up.Form("b").toText(), "12-3.doc");
  EXPECT_EQ(readFile(upload("12-3.doc")), "two");

  // The argument picks the name: 0 generates one, 1 takes the sent name, and another number such
  // as 7 is used as text, giving a file called "7". The same part can be saved repeatedly, since
  // its data stays with the reader.
  Value sent = Value(1);
  EXPECT_TRUE(up.Save("b", sent));
  EXPECT_EQ(sent.toText(), "y.doc");
  Value number = Value(7);
  EXPECT_TRUE(up.Save("b", number));
  EXPECT_EQ(readFile(upload("7")), "two");
  Value none = Value(0);
  EXPECT_FALSE(up.Save("missing", none));
}

TEST_F(Upload, SaveReplacesAnExistingFileOfTheGivenName) {
  std::ofstream(upload("k.doc")) << "old content";
  UpLoadClass& up = parsed({file("a", "x.doc", "new")});
  Value name = Value("k.doc");
  ASSERT_TRUE(up.Save("a", name));
  EXPECT_EQ(readFile(upload("k.doc")), "new");
  EXPECT_EQ(uploads(), (std::vector<std::string>{"k.doc"}));  // no stray temporary file
}

// SaveNew reports a taken name and leaves that file alone, where Save replaces it. A part without
// data and an unknown part both give NoFile, but a name that leaves the folder throws, as it does
// in Save.
TEST_F(Upload, SaveNewNeverWritesOverAFileAndKeepsItsFilesPrivate) {
  using NewFile = UpLoadClass::NewFile;
  std::ofstream(upload("k.doc")) << "old";
  UpLoadClass& up = parsed({file("a", "x.doc", "new"), file("c", "", "")});
  EXPECT_EQ(up.SaveNew("a", "k.doc"), NewFile::NameTaken);
  EXPECT_EQ(readFile(upload("k.doc")), "old");
  EXPECT_EQ(up.SaveNew("a", "k2.doc"), NewFile::Written);
  EXPECT_EQ(up.Form("a").toText(), "k2.doc");
  EXPECT_EQ(readFile(upload("k2.doc")), "new");
  EXPECT_EQ(fs::status(upload("k2.doc")).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(up.SaveNew("c", "empty.doc"), NewFile::NoFile);
  EXPECT_EQ(up.SaveNew("missing", "m.doc"), NewFile::NoFile);
  EXPECT_THROW(up.SaveNew("a", "../x.doc"), VbError);
  // The old k.doc was made by an ofstream with the process's default permissions. Owner-only
  // access after Save shows that the mode comes from the new file and is not taken over from the
  // replaced one.
  Value replaced = Value("k.doc");
  ASSERT_TRUE(up.Save("a", replaced));
  EXPECT_EQ(fs::status(upload("k.doc")).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write);
}

// What a kill leaves: the reader's temporary files and the staged files of
// earlier versions; a stored file whose extension is "part" stays, and so
// does anything written since the start.
TEST_F(Upload, InterruptedSavesLeaveNothingAfterTheNextStart) {
  fs::create_directories(upload("sub"));
  // The names that count as leftovers: ".upload-" with six characters, and "upload-" with 24
  // letters and ".part", in subfolders too. "upload-notes.part" below has the same ends but a
  // shorter middle and must stay.
  const std::vector<std::string> left = {".upload-Ab12Cd", "upload-abcdefghijklmnopqrstuvwx.part",
                                         "sub/.upload-Zz9999"};
  const std::vector<std::string> kept = {"12-3.part", "upload-notes.part", "12-3.doc", "sub/a.doc"};
  for (const auto& n : left) std::ofstream(upload(n)) << "x";
  for (const auto& n : kept) std::ofstream(upload(n)) << "x";
  const auto start = fs::file_time_type::clock::now();
  // Five seconds back puts these plainly before start, even where the file system keeps coarse
  // times.
  for (const auto& n : left) fs::last_write_time(upload(n), start - std::chrono::seconds(5));
  std::ofstream(upload(".upload-busy")) << "written since the start";
  fs::last_write_time(upload(".upload-busy"), start + std::chrono::seconds(1));

  // A restore's staging inside the folder holds the archive's files as
  // they were, temporary names too: they are the restore's.
  const std::vector<std::string> restores = {".restore-staging/.upload-Ab12Cd", ".restore-aside/.upload-Zz9999",
                                             ".restore-aside.3/upload-abcdefghijklmnopqrstuvwx.part"};
  for (const auto& n : restores) {
    fs::create_directories(upload(n).parent_path());
    std::ofstream(upload(n)) << "x";
    // Made as old as the leftovers, so that it is the folder they lie in, not their age, that
    // keeps them.
    fs::last_write_time(upload(n), start - std::chrono::seconds(5));
  }

  // The count covers the three names in left, the one in the subfolder among them; the restore
  // files and the newer .upload-busy add nothing to it.
  EXPECT_EQ(removeInterruptedUploads(dir_ / "web" / "file", start), 3);
  for (const auto& n : left) EXPECT_FALSE(fs::exists(upload(n))) << n;
  for (const auto& n : kept) EXPECT_TRUE(fs::exists(upload(n))) << n;
  for (const auto& n : restores) EXPECT_TRUE(fs::exists(upload(n))) << n;
  EXPECT_TRUE(fs::exists(upload(".upload-busy")));
}

// errs holds the expected _Err of each file in order, and error the reader's total. The values are
// flags: 1 for too large, 2 for a type not allowed, 3 for both.
struct TestCase {
  std::string name;
  Value maxSize, fileType;
  std::vector<std::pair<std::string, std::size_t>> files;  // sent name, size
  std::vector<int> errs;
  int error;
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class UploadTests : public Upload, public ::testing::WithParamInterface<TestCase> {};

TEST_P(UploadTests, SizeAndTypeFlags) {
  const TestCase& c = GetParam();
  std::vector<Part> parts;
  for (std::size_t i = 0; i < c.files.size(); ++i)
    parts.push_back(file("f" + std::to_string(i), c.files[i].first, std::string(c.files[i].second, 'x')));
  // The save mode is left at its default, under which UpLoadDo tests and saves at once. The limits
  // therefore have to be set before it runs.
  UpLoadClass& up = reader(multipart(parts));
  up.MaxSize(c.maxSize);
  up.FileType(c.fileType);
  up.UpLoadDo();
  // Counts the files expected to pass; the folder must hold exactly that many, so a refused file
  // that was written anyway fails the test.
  std::size_t saved = 0;
  for (std::size_t i = 0; i < c.errs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(up.Form("f" + std::to_string(i) + "_Err").toInt32(), c.errs[i]);
    if (c.errs[i] == 0) ++saved;
    else EXPECT_EQ(up.Form("f" + std::to_string(i)).toText(), "");
  }
  EXPECT_EQ(up.Error(), c.error);
  EXPECT_EQ(uploads().size(), saved);
}

// Error() combines the flags of all files: one file with 1 and another with 2 give 3, the same
// total as a single file failing both tests. The limit itself still passes: 10 bytes against 10.
// "10.5" becomes 10, so 11 bytes fail. Types are a slash-separated list matched in any letter
// case, and a file without an extension fails whenever a list is set.
INSTANTIATE_TEST_SUITE_P(Upload, UploadTests, ::testing::Values(
    TestCase{"OneByteTooLarge", Value(10), Value(""), {{"a.txt", 11}}, {1}, 1},
    TestCase{"ExactlyMaxSizePasses", Value(10), Value(""), {{"a.txt", 10}}, {0}, 0},
    TestCase{"MaxSize0AllowsAll", Value(0), Value(""), {{"a.txt", 5000}}, {0}, 0},
    TestCase{"NonNumericMaxSizeIgnored", Value("big"), Value(""), {{"a.txt", 5000}}, {0}, 0},
    TestCase{"MaxSizeTextRounded", Value("10.5"), Value(""), {{"a", 10}, {"b", 11}}, {0, 1}, 1},
    TestCase{"UpperCaseExtensionAllowed", Value(0), Value("doc/xls"), {{"A.XLS", 3}}, {0}, 0},
    TestCase{"NoExtensionFailsWhenTypesSet", Value(0), Value("doc/xls"), {{"README", 3}}, {2}, 2},
    TestCase{"OneTooLargeOneForbidden", Value(4), Value("doc/xls"), {{"a.doc", 5}, {"b.exe", 1}},
             {1, 2}, 3},
    TestCase{"BothFailures", Value(4), Value("doc"), {{"a.exe", 5}}, {3}, 3}),
    [](const auto& info) { return info.param.name; });

// The limits are judged at each call, not fixed at the parse. With "doc" set, GetData gives
// nothing and raises only Error(); Save also writes _Err. Once the list is cleared the same file
// saves and its _Err returns to 0, while Error() keeps the 2.
TEST_F(Upload, TestsRunAgainInSaveAndGetData) {
  UpLoadClass& up = parsed({file("a", "x.exe", "12345")});
  up.FileType(Value("doc"));
  EXPECT_EQ(up.GetData("a").toText(), "");
  EXPECT_EQ(up.Form("a_Err").toText(), "");  // GetData leaves _Err alone
  EXPECT_EQ(up.Error(), 2);
  Value name = Value("x.exe");
  EXPECT_FALSE(up.Save("a", name));
  EXPECT_EQ(up.Form("a_Err").toInt32(), 2);
  up.FileType(Value(""));
  EXPECT_TRUE(up.Save("a", name));
  EXPECT_EQ(up.Form("a_Err").toInt32(), 0);
  EXPECT_EQ(up.Error(), 2);  // a flag is never removed
}

TEST_F(Upload, PropertyWrites) {
  UpLoadClass& up = reader("");
  up.AutoSave(Value(7));
  EXPECT_EQ(up.AutoSave(), 0);
  up.AutoSave(Value(1));
  EXPECT_EQ(up.AutoSave(), 1);
  // The zero byte is dropped and the rest kept, so nine characters become the eight of "../file/".
  up.SavePath(Value(std::string("../fi\0le/", 9)));
  EXPECT_EQ(up.SavePath(), "../file/");
  // 2.5 ends as 2, in keeping with rounding a half to the even number; rounding halves up would
  // give 3.
  up.MaxSize(Value(2.5));
  EXPECT_EQ(up.MaxSize(), 2);
}

// Unlike repeated text fields, file parts are not joined: the first one keeps the name and its
// attributes.
TEST_F(Upload, SecondFilePartOfTheSameNameIsIgnored) {
  UpLoadClass& up = parsed({file("a", "one.txt", "1"), file("a", "two.txt", "22")});
  EXPECT_EQ(*up.FileItem, (std::vector<std::string>{"", "a"}));
  EXPECT_EQ(up.Form("a_Name").toText(), "one.txt");
}

// File attributes share their namespace with text fields, and Save and GetData depend on them. The
// file's own values win whichever part comes first and in any letter case, so a_Size reads 3, not
// 99999999. FormItem still lists the text fields' names.
TEST_F(Upload, TextFieldCannotOverwriteFileAttributes) {
  // Before and after the file: neither may move the range Save copies.
  UpLoadClass& up = parsed({text("a_Size", "99999999"), file("a", "x.txt", "abc"),
                            text("a_From", "0"), text("A_EXT", "php"), text("b_Size", "7")});
  EXPECT_EQ(up.Form("a_Size").toInt64(), 3);
  EXPECT_EQ(up.Form("a_Ext").toText(), "txt");
  EXPECT_EQ(up.GetData("a").rawBytes(), "abc");
  Value mode = Value(0);
  ASSERT_TRUE(up.Save("a", mode));
  EXPECT_EQ(readFile(upload(mode.toText())), "abc");
  EXPECT_EQ(up.Form("b_Size").toText(), "7");  // no file b: an ordinary text field
  EXPECT_EQ(*up.FormItem, (std::vector<std::string>{"", "a_Size", "a_From", "A_EXT", "b_Size"}));
}

TEST_F(Upload, TextIsUtf8OrGb2312OnRequest) {
  // Text is read as UTF-8 by default. A byte that cannot be decoded, here FF, becomes the
  // replacement character EF BF BD, and the rest of the value is kept.
  UpLoadClass& up = parsed({text("标题", "中文 ok"), text("bad", "a\xFF")});
  EXPECT_EQ(up.Form("标题").toText(), "中文 ok");
  EXPECT_EQ(up.Form("bad").toText(), "a\xEF\xBF\xBD");

  // parsed() cannot serve here, as it would run the parse before the charset could be set.
  UpLoadClass& gb = reader(multipart({text("t", "\xD6\xD0\xCE\xC4"), text("u", "x\xFF")}));
  gb.Charset(UpLoadClass::TextCharset::Gb2312);
  gb.UpLoadDo();
  EXPECT_EQ(gb.Form("t").toText(), "中文");
  EXPECT_EQ(gb.Form("u").toText(), "x\xEF\xBF\xBD");
}

// No width means the data was not taken for a picture, so _Width and _Height stay unset. A width
// of 0 means the kind was recognised but the size could not be read. The two sides are given or
// left out together.
struct PictureCase {
  std::string name, sent, type, data, ext;
  std::optional<long long> width, height;
};

class UploadPictures : public Upload, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(UploadPictures, KindAndSize) {
  const PictureCase& c = GetParam();
  UpLoadClass& up = parsed({file("p", c.sent, c.data, c.type)});
  EXPECT_EQ(up.Form("p_Ext").toText(), c.ext);
  if (c.width) {
    EXPECT_EQ(up.Form("p_Width").toInt64(), *c.width);
    EXPECT_EQ(up.Form("p_Height").toInt64(), *c.height);
  } else {
    EXPECT_EQ(up.Form("p_Width").toText(), "");
    EXPECT_EQ(up.Form("p_Height").toText(), "");
  }
}

// The content type decides whether the data is looked at, and the data then decides the extension:
// a PNG sent as a.gif becomes "png". "jpeg" turns into "jpg", but "JPG" stays. PNG sides keep
// their low two bytes, so 0x10001 reads as 1; BMP sides are unsigned, so FFFFFFFF is 4294967295
// and not -1. Of the cut JPEGs, 26 bytes end before the frame header and 30 end inside it, and a
// segment length of 7FFF points past the end.
INSTANTIATE_TEST_SUITE_P(Upload, UploadPictures, ::testing::Values(
    PictureCase{"JpegAsJpeg", "a.jpeg", "image/jpeg", jpeg(640, 480), "jpg", 640, 480},
    PictureCase{"JpegCapitalsKept", "a.JPG", "image/pjpeg", jpeg(16, 9), "JPG", 16, 9},
    PictureCase{"PngSentAsGif", "a.gif", "image/png", png(300, 200), "png", 300, 200},
    PictureCase{"PngLowTwoBytes", "a.png", "image/png", png(0x10001, 0x20002), "png", 1, 2},
    PictureCase{"Gif", "a.gif", "image/gif", gif(300, 200), "gif", 300, 200},
    PictureCase{"Gif87", "a", "image/gif", "GIF87a" + le(5, 2) + le(6, 2), "gif", 5, 6},
    PictureCase{"Bmp", "a.bmp", "image/bmp", bmp(300, 200), "bmp", 300, 200},
    PictureCase{"BmpUnsigned", "a.bmp", "image/bmp", bmp(0xFFFFFFFF, 1), "bmp", 4294967295LL, 1},
    PictureCase{"NotAPictureType", "a.jpeg", "application/octet-stream", jpeg(1, 1), "jpeg", {}, {}},
    PictureCase{"TypeIsCaseSensitive", "a.gif", "Image/gif", gif(3, 3), "gif", {}, {}},
    PictureCase{"ExifJpegNotRecognised", "a.jpeg", "image/jpeg",
                std::string("\xFF\xD8\xFF\xE1\x00\x10", 6) + "Exif" + std::string(20, '\0'), "jpeg", {}, {}},
    PictureCase{"UnknownData", "a.png", "image/png", "hello", "png", {}, {}},
    PictureCase{"TruncatedPng", "a.gif", "image/png", png(300, 200).substr(0, 20), "png", 0, 0},
    PictureCase{"TruncatedBmp", "a.bmp", "image/bmp", "BM1234", "bmp", 0, 0},
    PictureCase{"JpegWithoutFrame", "a.jpg", "image/jpeg", jpeg(8, 8).substr(0, 26), "jpg", 0, 0},
    PictureCase{"JpegSegmentPastEnd", "a.jpg", "image/jpeg",
                jpeg(8, 8).substr(0, 20) + std::string("\xFF\xDB\x7F\xFF", 4), "jpg", 0, 0},
    PictureCase{"JpegFrameCutShort", "a.jpg", "image/jpeg", jpeg(8, 8).substr(0, 30), "jpg", 0, 0}),
    [](const auto& info) { return info.param.name; });

struct NameCase {
  std::string label, name;
};

class UploadNames : public Upload, public ::testing::WithParamInterface<NameCase> {};

// A refused name throws before anything is written, and the part's own field stays empty as if
// Save had not been called.
TEST_P(UploadNames, UnsafeSaveNamesAreRefused) {
  UpLoadClass& up = parsed({file("a", "x.txt", "data")});
  Value name = Value(GetParam().name);
  // Caught by hand instead of with EXPECT_THROW because the error number matters too: 52 is Visual
  // Basic's "Bad file name or number".
  try {
    up.Save("a", name);
    ADD_FAILURE() << "saved under " << GetParam().name;
  } catch (const VbError& e) {
    EXPECT_EQ(e.number(), 52);
  }
  EXPECT_TRUE(uploads().empty());
  EXPECT_EQ(up.Form("a").toText(), "");
  std::vector<std::string> outside;
  // Walks the test's whole folder, not just web/file, since "../x.txt" would land one level up in
  // web, where uploads() does not look.
  for (const auto& e : fs::recursive_directory_iterator(dir_))
    if (e.is_regular_file()) outside.push_back(e.path().string());
  // front() on an empty vector would be undefined, but the macro evaluates the streamed message
  // only when the check fails, and then there is an entry.
  EXPECT_TRUE(outside.empty()) << outside.front();
}

INSTANTIATE_TEST_SUITE_P(Upload, UploadNames, ::testing::Values(
    NameCase{"Empty", ""}, NameCase{"Dot", "."}, NameCase{"DotDot", ".."},
    NameCase{"Climb", "../x.txt"}, NameCase{"SubFolder", "a/b.txt"},
    NameCase{"Backslash", "..\\x.txt"}, NameCase{"Nul", std::string("a\0.txt", 6)},
    NameCase{"Newline", "a\n.txt"}, NameCase{"Control", "a\x1b.txt"}, NameCase{"Del", "a\x7f"}),
    [](const auto& info) { return info.param.label; });

TEST_F(Upload, SentNameIsConfinedToTheFolder) {
  // The folder part is cut off, so "..\\..\\x" saves as plain "x".
  UpLoadClass& up = parsed({file("a", "..\\..\\evil.txt", "1")}, 1);
  EXPECT_EQ(up.Form("a").toText(), "evil.txt");
  EXPECT_EQ(uploads(), (std::vector<std::string>{"evil.txt"}));
  // A sent name of ".." (after its folder part) is refused.
  UpLoadClass& dots = reader(multipart({file("a", "c:\\..", "1")}));
  // Mode 1 saves under the sent name inside UpLoadDo, so the refusal comes out of the parse call
  // itself.
  dots.AutoSave(Value(1));
  EXPECT_THROW(dots.UpLoadDo(), VbError);
  EXPECT_EQ(uploads(), (std::vector<std::string>{"evil.txt"}));
}

// Save puts a new file in place of the directory entry. Opening the existing name for writing
// would follow the link and change outside.txt instead.
TEST_F(Upload, SaveReplacesALinkWithoutFollowingIt) {
  const fs::path outside = dir_ / "outside.txt";
  std::ofstream(outside) << "keep";
  fs::create_symlink(outside, upload("link.txt"));
  UpLoadClass& up = parsed({file("a", "x.txt", "new")});
  Value name = Value("link.txt");
  ASSERT_TRUE(up.Save("a", name));
  EXPECT_EQ(readFile(outside), "keep");
  EXPECT_FALSE(fs::is_symlink(upload("link.txt")));
  EXPECT_EQ(readFile(upload("link.txt")), "new");
}

// The fixed clock gives both readers the same millisecond, so the time alone cannot tell their
// names apart: the counter they share must, and a name already on disk must be passed over.
TEST_F(Upload, GeneratedNamesNeverCollide) {
  // Two readers of the same millisecond, and a file already holding the next name.
  const std::string first = firstName();
  std::ofstream(upload(first + ".txt")) << "earlier";
  UpLoadClass& a = parsed({file("f", "a.txt", "A")}, 0);
  UpLoadClass& b = parsed({file("f", "b.txt", "B")}, 0);
  const std::string na = a.Form("f").toText(), nb = b.Form("f").toText();
  EXPECT_NE(na, first + ".txt");
  EXPECT_NE(na, nb);
  EXPECT_EQ(readFile(upload(first + ".txt")), "earlier");
  EXPECT_EQ(readFile(upload(na)), "A");
  EXPECT_EQ(readFile(upload(nb)), "B");
}

TEST_F(Upload, SaveIntoAMissingFolderFails) {
  UpLoadClass& up = parsed({file("a", "x.txt", "1")});
  // The path can change after the parse and applies from the next Save. A missing folder is not
  // created: Save throws, as it does for a path that climbs above the web root.
  up.SavePath(Value("../nofolder/"));
  Value name = Value("x.txt");
  EXPECT_THROW(up.Save("a", name), VbError);
  up.SavePath(Value("../../../"));  // above the web root
  EXPECT_THROW(up.Save("a", name), VbError);
}

struct BodyCase {
  std::string name, body;
  bool fails;
  std::size_t fields;  // text fields read when it does not fail
};

// Opens a text part and stops after the blank line. The caller adds the data, its line break and
// the next delimiter, and so can leave out whichever of them a case needs missing.
std::string head(std::string_view name) {
  return "--" + std::string(kBoundary) + "\r\nContent-Disposition: form-data; name=\"" +
         std::string(name) + "\"\r\n\r\n";
}
const std::string kB = "--" + std::string(kBoundary);

class UploadBodies : public Upload, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(UploadBodies, EndCleanly) {
  const BodyCase& c = GetParam();
  UpLoadClass& up = reader(c.body);
  // Saving is automatic here so that the empty-folder check means something: a file part that came
  // through whole must not be stored when the post breaks off after it.
  up.AutoSave(Value(0));
  const auto start = std::chrono::steady_clock::now();
  if (c.fails) {
    EXPECT_THROW(up.UpLoadDo(), VbError);
    EXPECT_TRUE(uploads().empty());  // nothing of a broken post is saved
  } else {
    EXPECT_NO_THROW(up.UpLoadDo());
    // Takes off the empty entry at index 0; a post without text fields has an empty list and
    // counts as 0.
    EXPECT_EQ(up.FormItem->empty() ? 0 : up.FormItem->size() - 1, c.fields);
  }
  // Bounds the parse on the long bodies, where searching again from the start for each delimiter
  // would grow with the square of the size. steady_clock is not moved by changes to the system
  // time.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  // This must also return quietly after a first call that threw; an exception here would fail the
  // test.
  up.UpLoadDo();  // never parsed twice
}

// A delimiter counts when a line break stands before it and a line break, "--" or the end of the
// body follows, so "zz" after it makes it plain data. With empty data, the header's blank line
// also serves as the break before the delimiter. The post cut at 150 bytes still holds the file's
// data and its line break, but just one hyphen of the closing delimiter, so it fails.
INSTANTIATE_TEST_SUITE_P(Upload, UploadBodies, ::testing::Values(
    BodyCase{"NoLineEnd", "just some bytes", true, 0},
    BodyCase{"EmptyBoundary", "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n\r\n", true, 0},
    BodyCase{"BoundaryTooLong", std::string(5000, '-') + "\r\n", true, 0},
    BodyCase{"OnlyBoundary", kB + "\r\n", false, 0},
    BodyCase{"HeaderWithoutBlankLine", kB + "\r\nContent-Disposition: form-data; name=\"a\"\r\n", true, 0},
    BodyCase{"HugeHeader", kB + "\r\nContent-Disposition: form-data; name=\"a\"; x=\"" +
                               std::string(1 << 20, 'h') + "\"\r\n\r\nv\r\n" + kB + "--\r\n", true, 0},
    BodyCase{"TruncatedData", head("a") + "value without end", true, 0},
    BodyCase{"TruncatedAfterFile",
             multipart({file("f", "a.txt", "data")}).substr(0, 150) , true, 0},
    BodyCase{"SecondPartTruncated", head("a") + "1\r\n" + head("b") + "2", true, 0},
    BodyCase{"NotFormData", kB + "\r\nContent-Type: text/plain\r\n\r\nx\r\n" + kB + "--\r\n", true, 0},
    BodyCase{"UnterminatedName", kB + "\r\nContent-Disposition: form-data; name=\"abc\r\n\r\nx\r\n" +
                                     kB + "--\r\n", true, 0},
    BodyCase{"UnterminatedFileName", kB + "\r\nContent-Disposition: form-data; name=\"f\"; "
                                          "filename=\"a.txt\r\n\r\nx\r\n" + kB + "--\r\n", true, 0},
    BodyCase{"DataNotEndedByLineBreak", head("a") + "x" + kB + "--\r\n", true, 0},
    BodyCase{"BoundaryPrefixInsideData", head("a") + "x\r\n" + kB + "zz\r\n" + "\r\n" + kB +
                                             "--\r\n", false, 1},
    BodyCase{"ManyFalseBoundaries", head("a") + [] {
               std::string s;
               // Twenty thousand near-delimiters, all of them data of the one field "a", because
               // the "x" after the boundary rules each one out.
               for (int i = 0; i < 20000; ++i) s += "\r\n" + kB + "x";
               return s;
             }() + "\r\n" + kB + "--\r\n", false, 1},
    BodyCase{"NoClosingHyphens", head("a") + "1\r\n" + kB, false, 1},
    BodyCase{"EpilogueIgnored", head("a") + "1\r\n" + kB + "--\r\ntrailing junk\r\n\r\n", false, 1},
    BodyCase{"EmptyDataSharesHeaderBreak", head("a") + kB + "--\r\n", false, 1},
    BodyCase{"ManyTinyParts", [] {
               std::string s;
               for (int i = 0; i < 5000; ++i) s += head("f" + std::to_string(i)) + "v\r\n";
               return s + kB + "--\r\n";
             }(), false, 5000}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::runtime
