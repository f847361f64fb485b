// The set-up tool's logic: the text it builds, the form it shows for a
// stored text, the checks of OK, saving and re-opening, the restart script.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <cstdlib>
#include <future>
#include <optional>

#include "config/dblinksetup_core.h"
#include "config/tool_command.h"
#include "platform/db/db.h"
#include "platform/http/folder_calls.h"
#include "platform/sys/registry.h"
#include "runtime/files/upload_calls.h"
#include "tests/config/config_test_util.h"

namespace lumora::config::dblink {
namespace {
namespace fs = std::filesystem;
using testing_config::TempFolder;
// The folder of this build's programs, which printed commands name.
const std::string kBin = programPath("DbLinkSetup").parent_path().string() + "/";
using testing_config::writeFile;

// The engine is not set here, so these forms rely on Form's default, which the sqlite texts
// expected below show to be the embedded one.
Form embedded(std::string folder, Database database = Database::Sample) {
  Form f;
  f.folder = std::move(folder);
  f.database = database;
  return f;
}
// Sets the password and its repetition alike, so the form passes the comparison of the two. A test
// that wants them to differ has to change confirm afterwards. keepPassword is left at its default,
// so a test that relies on it sets it.
Form server(std::string host, std::string port, std::string user, std::string password,
            Database database = Database::Production) {
  Form f;
  f.engine = Engine::Server;
  f.server = std::move(host);
  f.port = std::move(port);
  f.user = std::move(user);
  // Assignment runs from right to left: the argument is moved into confirm, and password is then
  // copied from confirm, so both hold the value.
  f.password = f.confirm = std::move(password);
  f.database = database;
  return f;
}
// The embedded engine chosen over a server's filled fields.
Form embeddedOverServer() {
  Form f = server("pg", "", "u", "p", Database::Sample);
  f.engine = Engine::Embedded;
  return f;
}

struct BuildCase {
  std::string name;
  Form form;
  std::string text;
};

// The data folder is given as /srv/data. An empty or blank folder means that folder itself, a
// relative one is joined to it and normalised, so "db/../old/" gives /srv/data/old, and an
// absolute one is kept without its last slash. A port follows the host after a colon, which is why
// the IPv6 host "::1" gets square brackets. A password with ";" or "=" is wrapped in braces, and a
// "}" inside is doubled: x}y becomes {x}}y}.
TEST(DbLinkText, BuildsTheFivePartForm) {
  const BuildCase cases[] = {
      {"EmbeddedInTheDataFolder", embedded(""), "driver={sqlite};server=/srv/data;database=LumoraOASample;uid=;pwd="},
      {"EmbeddedProduction", embedded(" ", Database::Production),
       "driver={sqlite};server=/srv/data;database=LumoraOA;uid=;pwd="},
      {"RelativeFolderUnderTheDataFolder", embedded("db/../old/"),
       "driver={sqlite};server=/srv/data/old;database=LumoraOASample;uid=;pwd="},
      {"AbsoluteFolderAsTyped", embedded("/mnt/oa/"), "driver={sqlite};server=/mnt/oa;database=LumoraOASample;uid=;pwd="},
      // The server's fields stand aside while the embedded engine is chosen.
      {"EmbeddedTakesNoAccount", embeddedOverServer(),
       "driver={sqlite};server=/srv/data;database=LumoraOASample;uid=;pwd="},
      {"Server", server("db1", "", "sa", "pw"), "driver={postgresql};server=db1;database=LumoraOA;uid=sa;pwd=pw"},
      {"ServerWithPort", server("db1", "5433", "sa", "pw", Database::Sample),
       "driver={postgresql};server=db1:5433;database=LumoraOASample;uid=sa;pwd=pw"},
      {"Ipv6WithPort", server("::1", "5433", "sa", ""), "driver={postgresql};server=[::1]:5433;database=LumoraOA;uid=sa;pwd="},
      {"FieldsTrimmedOfBlanks", server("  db1 ", " 5432 ", " sa", "pw  "),
       "driver={postgresql};server=db1:5432;database=LumoraOA;uid=sa;pwd=pw"},
      {"PasswordWithSeparatorsIsBraced", server("db1", "", "sa", "a;b=c"),
       "driver={postgresql};server=db1;database=LumoraOA;uid=sa;pwd={a;b=c}"},
      {"ClosingBraceDoubled", server("db1", "", "sa", "x}y"),
       "driver={postgresql};server=db1;database=LumoraOA;uid=sa;pwd={x}}y}"},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = buildText(c.form, "/srv/data");
    EXPECT_EQ(text, c.text);
    // What the tool writes, the database layer reads as typed (trimmed).
    const db::ConnectionText t = db::ConnectionText::parse(text);
    // Embedded texts are left out because their pwd is empty whatever the form holds:
    // embeddedOverServer carries the password "p", which must not reach the text.
    if (c.form.engine == Engine::Server) {
      // Cuts trailing blanks only: for "pw  " the last other character is at 1, so two characters
      // stay. For an empty password find_last_not_of gives npos, and npos + 1 wraps to 0, which
      // leaves the empty string.
      EXPECT_EQ(t.pwd, c.form.password.substr(0, c.form.password.find_last_not_of(' ') + 1));
    }
  }
}

// The rows are filled by position, so the order of these fields must match them: name and text
// first, then what the form should show.
struct ShowCase {
  std::string name, text;
  Engine engine;
  std::string folder, server, port, user;
  Database database;
};

// The stored password is never shown back.
TEST(DbLinkText, StoredTextFillsTheForm) {
  // A text that is empty or cannot be parsed, such as one with an unclosed brace, gives the blank
  // embedded form with the sample database. A driver other than sqlite shows as a server. The
  // database name is compared without regard to case, so "lumoraoa" is Production, while a name
  // that is neither of the two shows as Sample. For the embedded engine a stored uid is not shown.
  const ShowCase cases[] = {
      {"NoText", "", Engine::Embedded, "", "", "", "", Database::Sample},
      {"Embedded", "driver={sqlite};server=/d;DATABASE=lumoraoa;uid=;pwd=", Engine::Embedded, "/d", "", "", "",
       Database::Production},
      {"Server", "driver={postgresql};server=pg:5433;database=LumoraOASample;uid=u;pwd={a;b=c}", Engine::Server,
       "", "pg", "5433", "u", Database::Sample},
      {"ServerWithoutPort", "driver={postgresql};server=pg;database=LumoraOA;uid=u;pwd=p", Engine::Server, "", "pg",
       "", "u", Database::Production},
      {"Ipv6", "driver={postgresql};server=[::1]:5432;database=LumoraOA;uid=u;pwd=p", Engine::Server, "", "::1",
       "5432", "u", Database::Production},
      {"OtherDriverIsAServer", "driver={sql server};server=(local);database=LumoraOA;uid=sa;pwd=x", Engine::Server,
       "", "(local)", "", "sa", Database::Production},
      {"OtherDatabaseShowsSample", "driver={sqlite};server=/d;database=Other;uid=u;pwd=p", Engine::Embedded, "/d",
       "", "", "", Database::Sample},
      {"UnreadableText", "driver={sqlite;server", Engine::Embedded, "", "", "", "", Database::Sample},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Form f = formFromText(c.text);
    EXPECT_EQ(f.engine, c.engine);
    EXPECT_EQ(f.folder, c.folder);
    EXPECT_EQ(f.server, c.server);
    EXPECT_EQ(f.port, c.port);
    EXPECT_EQ(f.user, c.user);
    EXPECT_EQ(f.password, "");
    EXPECT_EQ(f.confirm, "");
    EXPECT_EQ(f.database, c.database);
  }
}

// A message of nullopt means that the form passes; focus and clears are then not compared.
// Otherwise focus is the field the user is sent back to, and clears says whether the password
// fields are to be emptied.
struct CheckCase {
  std::string name;
  Form form;
  std::optional<std::string_view> message;
  Field focus;
  bool clears;
};

// The port may be empty or a number from 1 to 65535: 0 and 65536 are refused, 65535 passes. An
// empty server is refused, but one made of blanks passes, as the check does not trim. Two empty
// passwords count as equal. Only the password failure asks for the fields to be emptied.
TEST(DbLinkChecks, FirstFailingCheckReports) {
  Form differ = server("db", "", "sa", "a");
  differ.confirm = "b";
  Form inCase = server("db", "", "sa", "Pw");
  // Differs from the password "Pw" only in case, which must be enough to fail the comparison.
  inCase.confirm = "pw";
  const CheckCase cases[] = {
      {"NoServer", server("", "", "sa", "a"), kServerEmpty, Field::Server, false},
      {"PortNoNumber", server("db", "x", "sa", "a"), kPortInvalid, Field::Port, false},
      {"PortZero", server("db", "0", "sa", "a"), kPortInvalid, Field::Port, false},
      {"PortBeyondTheRange", server("db", "65536", "sa", "a"), kPortInvalid, Field::Port, false},
      {"NoUser", server("db", "5432", "", "a"), kUserEmpty, Field::User, false},
      {"PasswordsDiffer", differ, kPasswordsDiffer, Field::Password, true},
      {"PasswordsDifferInCase", inCase, kPasswordsDiffer, Field::Password, true},
      {"EmptyPasswordsAccepted", server("db", "65535", "sa", ""), std::nullopt, Field::Server, false},
      {"BlankServerAccepted", server("  ", "", "sa", "p"), std::nullopt, Field::Server, false},
      {"EmbeddedNeedsNothing", embedded(""), std::nullopt, Field::Server, false},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto failure = checkForm(c.form);
    ASSERT_EQ(failure.has_value(), c.message.has_value());
    // Both sides are known to be empty here, since the assertion above has compared them, so there
    // is nothing to dereference.
    if (!failure) continue;
    EXPECT_EQ(failure->message, *c.message);
    EXPECT_EQ(failure->focus, c.focus);
    EXPECT_EQ(failure->clearPasswords, c.clears);
  }
}

// Gives each test its own folder with the store in "registry" below it. With no other folder
// stored, the core takes the store's parent as its data folder, so embedded databases land in dir_
// and go with it.
class DbLinkSave : public ::testing::Test {
 protected:
  fs::path root() const { return dir_.path() / "registry"; }
  // Reads the text anew from the store rather than from a core, so it shows what was really
  // written. VbError of whatever cause becomes nullopt; a test that must tell an unreadable store
  // from an empty one cannot use this.
  std::optional<std::string> storedText() {
    try {
      return quellin(root()).ConnectString();
    } catch (const VbError&) {
      return std::nullopt;
    }
  }
  TempFolder dir_;
};

TEST_F(DbLinkSave, FirstRunShowsEmptyFieldsAndWritesTheEmbeddedSampleText) {
  SetupCore core(root());
  EXPECT_EQ(core.dataFolder(), dir_.path());
  Form f = core.load();
  EXPECT_EQ(f.engine, Engine::Embedded);
  EXPECT_EQ(f.folder, "");
  EXPECT_EQ(f.database, Database::Sample);
  // save returns the failed check, so an empty result means that the text was written.
  EXPECT_FALSE(core.save(f));
  EXPECT_EQ(storedText(), "driver={sqlite};server=" + dir_.path().string() + ";database=LumoraOASample;uid=;pwd=");
  EXPECT_EQ(core.currentText(), storedText());
}

// The password's ";" and "=" are stored as typed; the reopened form shows
// no password, and OK with both fields empty keeps it.
TEST_F(DbLinkSave, PasswordIsKeptUnshownAcrossSaveAndReopen) {
  // Each password holds characters the text itself uses as syntax. By the brace rule "p}w;" is
  // stored as {p}}w;}, and parsing has to give back the typed form. The user "u;=" puts the same
  // demand on uid.
  for (const std::string pw : {"a;b=c", "{x}", "=;=", "p}w;"}) {
    SCOPED_TRACE(pw);
    SetupCore core(root());
    Form f = server("srv", "5432", "u;=", pw);
    ASSERT_FALSE(core.save(f));
    // A second core on the same store stands for the tool being opened again: what it shows can
    // only come from the store, not from the first core's memory.
    SetupCore again(root());
    Form reopened = again.load();
    EXPECT_EQ(reopened.password, "");
    EXPECT_EQ(reopened.user, "u;=");
    EXPECT_EQ(reopened.server, "srv");
    EXPECT_EQ(reopened.port, "5432");
    EXPECT_EQ(reopened.database, Database::Production);
    // Changing the database does not cost the password: it is kept for the server, port and user,
    // which are untouched here.
    reopened.database = Database::Sample;
    // With keepPassword set, the empty password fields mean "as stored" and not "no password".
    reopened.keepPassword = true;
    ASSERT_FALSE(again.save(reopened));
    EXPECT_EQ(db::ConnectionText::parse(*storedText()).pwd, pw);
    EXPECT_EQ(db::ConnectionText::parse(*storedText()).database, "LumoraOASample");
  }
}

// Both password fields left empty (the window's, or no --pwd) keep the
// stored password only for the same user on the same server and port.
TEST_F(DbLinkSave, AnEmptyPasswordKeepsOnlyItsOwnServersPortsAndUsers) {
  const std::string before = "driver={postgresql};server=srv:5432;database=LumoraOA;uid=sa;pwd={p=w}";
  // An empty kept means that the save succeeds but drops the password, so one server's password is
  // not carried to another. Servers are compared without regard to case and blanks around a field
  // are ignored. An empty port is not taken as equal to 5432, although that is PostgreSQL's usual
  // one.
  const struct {
    const char* name;
    Form form;
    std::string kept;
  } rows[] = {
      {"TheSame", server("srv", "5432", "sa", ""), "p=w"},
      {"TheServerInOtherLetters", server("SRV", "5432", "sa", ""), "p=w"},
      {"WithBlanksAround", server(" srv ", " 5432", "sa ", ""), "p=w"},
      {"AnotherServer", server("srv2", "5432", "sa", ""), ""},
      {"AnotherPort", server("srv", "5433", "sa", ""), ""},
      {"NoPort", server("srv", "", "sa", ""), ""},
      {"AnotherUser", server("srv", "5432", "sb", ""), ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Written anew for each row, because the save of the row before has replaced the text, in some
    // rows without its password.
    quellin(root()).writeConnectString(before);
    SetupCore core(root());
    // The loaded form is dropped on purpose: the row's form stands for what the user has typed
    // over it.
    core.load();
    Form f = row.form;
    f.keepPassword = true;
    ASSERT_FALSE(core.save(f));
    EXPECT_EQ(db::ConnectionText::parse(*storedText()).pwd, row.kept);
  }
}

// The engine is the form's choice: a server's text becomes the embedded
// one and back, and a relative folder is the data folder's.
TEST_F(DbLinkSave, TheEngineIsChosenBothWays) {
  // A stored syspath takes the place of the store's parent as the data folder, and its last slash
  // is dropped.
  sys::RegistryStore(root()).write(std::string(kQuellinKey) + "syspath", "/srv/lumora/");
  quellin(root()).writeConnectString("driver={postgresql};server=pg;database=LumoraOA;uid=a;pwd=b");
  SetupCore core(root());
  EXPECT_EQ(core.dataFolder(), "/srv/lumora");
  Form f = core.load();
  ASSERT_EQ(f.engine, Engine::Server);
  f.engine = Engine::Embedded;
  // Relative to the syspath above, so the saved text names /srv/lumora/db. The user and password
  // loaded or typed for the server must not show up in it.
  f.folder = "db";
  ASSERT_FALSE(core.save(f));
  EXPECT_EQ(storedText(), "driver={sqlite};server=/srv/lumora/db;database=LumoraOA;uid=;pwd=");
  // The same core reads the text it has just saved. The database stays Production through both
  // changes because the test never sets it: it comes from the stored text each time.
  f = core.load();
  f.engine = Engine::Server;
  f.server = "pg2";
  f.user = "c";
  f.password = f.confirm = "d";
  ASSERT_FALSE(core.save(f));
  EXPECT_EQ(storedText(), "driver={postgresql};server=pg2;database=LumoraOA;uid=c;pwd=d");
}

// save takes the form by reference and empties both passwords in it when they differ, so that the
// window shows them blank; the other fields keep what was typed. The store had no text before, so
// nullopt at the end proves that nothing was written.
TEST_F(DbLinkSave, FailedCheckWritesNothingAndEmptiesPasswords) {
  SetupCore core(root());
  Form f = core.load();
  f.engine = Engine::Server;
  f.server = "srv";
  f.user = "sa";
  f.password = "one";
  f.confirm = "two";
  const auto failure = core.save(f);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, kPasswordsDiffer);
  EXPECT_EQ(f.password, "");
  EXPECT_EQ(f.confirm, "");
  EXPECT_EQ(f.server, "srv");
  EXPECT_EQ(storedText(), std::nullopt);
}

// A value is present but cannot be read, so load must throw. Were it to return the blank form of a
// first run, an OK on that form would replace the stored text.
TEST_F(DbLinkSave, UnreadableStoreIsReportedNotTakenForAFirstRun) {
  sys::RegistryStore(root()).write(std::string(kQuellinKey) + "ConnectString", "lumora-protected:1:AAAA");
  SetupCore core(root());
  EXPECT_THROW(core.load(), VbError);
}

// LUMORA_REGISTRY_ROOT set or unset while this lives, put back after.
class RegistryRootSetting {
 public:
  // The value is copied, because the pointer from getenv may no longer hold it once the
  // environment is changed. The constructor itself changes nothing; a test calls set for that.
  RegistryRootSetting() {
    if (const char* v = std::getenv("LUMORA_REGISTRY_ROOT")) saved_ = v;
  }
  // A variable that was unset is unset again, not left as an empty string.
  ~RegistryRootSetting() { set(saved_ ? saved_->c_str() : nullptr); }
  // Null removes the variable. The environment belongs to the whole process, so a change is seen
  // by all code running in it until the destructor puts it back.
  void set(const char* value) {
    if (value) {
      ::setenv("LUMORA_REGISTRY_ROOT", value, 1);
    } else {
      ::unsetenv("LUMORA_REGISTRY_ROOT");
    }
  }

 private:
  // Holds nullopt if the variable was not set at the start, which is different from set but empty.
  std::optional<std::string> saved_;
};

// A switch to another database is said with what it is, what it holds,
// what stays and the way back; a change that keeps the database says
// nothing.
TEST(DbLinkSwitch, AnotherDatabaseIsSaidWithWhatItHoldsAndTheWayBack) {
  const fs::path data = "/srv/lumora/data";
  const fs::path store = data / "registry";
  const std::string embeddedOA = "driver={sqlite};server=/srv/lumora/data;database=LumoraOA;uid=;pwd=";
  const std::string pgOA = "driver={postgresql};server=db:5433;database=LumoraOA;uid=lumora;pwd=secret";
  // The two phrases tell the cases apart: "fresh" says the new database is empty, "kept" that the
  // Web server uses it as it was left. Holds::Nothing gives the first, Data and OwnData the
  // second, and Unknown gives both, since it could be either.
  const std::string fresh = "新建的数据库是空的";
  const std::string kept = "Web服务器按它留下的样子使用它";
  // stored and next are the texts before and after the save, and holds is what was found in the
  // database of next. Each part of says must occur in the notice and no part of saysNot may.
  struct Case {
    std::string name, stored, next;
    Holds holds;
    std::vector<std::string> says;  // empty: no notice
    std::vector<std::string> saysNot = {};
  };
  // The way back is built from the stored text. The data folder is written as ".", a path with a
  // blank is quoted, and a database with neither usual name is given by --database. The stored
  // password is not printed: the command asks for it, unless the new text keeps the same server,
  // port and user. Host and database names are compared without regard to case and a relative
  // folder is resolved first, so DB:5433 with lumoraoa is still the same database and gives no
  // notice.
  const std::vector<Case> cases = {
      {"embedded to a new server database", embeddedOA, pgOA, Holds::Nothing,
       {"另一个数据库：PostgreSQL服务器 db:5433 上的数据库 LumoraOA", "嵌入式数据库 /srv/lumora/data/LumoraOA.db", fresh,
        "sa 的密码也是它自己的",
        "\r\r要在重新启动Web服务之前准备新的数据库并打印 sa 的密码，请运行：cd /srv/lumora && env -u LUMORA_REGISTRY_ROOT " + kBin +
            "lumora-server --data /srv/lumora/data --prepare-only\r\r",
        "留在原处", "不能用备份还原",
        "\r\r要回到现在的数据库并重新启动Web服务，请运行：cd /srv/lumora && env -u LUMORA_REGISTRY_ROOT " + kBin +
            "DbLinkSetup --embedded --folder . --production --restart yes"},
       {"secret", kept, "LUMORA_REGISTRY_ROOT="}},
      {"a server back to the embedded database left behind", pgOA, embeddedOA, Holds::OwnData,
       {"另一个数据库：嵌入式数据库 /srv/lumora/data/LumoraOA.db", "本安装以前在那里留下的数据", kept,
        "sa 的密码是它自己原来的那个", "不能用备份还原",
        "请运行（它在终端上询问 lumora 的密码）：cd /srv/lumora && env -u LUMORA_REGISTRY_ROOT " + kBin +
            "DbLinkSetup --postgresql --server db --port 5433 --uid lumora --production --restart yes"},
       {"secret", fresh, "--prepare-only"}},
      {"a server database with data of its own", embeddedOA, pgOA, Holds::Data,
       {"它已经有数据", kept}, {fresh, "本安装以前", "--prepare-only"}},
      {"a database that cannot be read", embeddedOA, pgOA, Holds::Unknown,
       {"读不到它", fresh, "--prepare-only", kept}},
      {"the sample beside the production database", embeddedOA,
       "driver={sqlite};server=/srv/lumora/data;database=LumoraOASample;uid=;pwd=", Holds::Nothing,
       {"样本数据库只有样本组织", kBin + "DbLinkSetup --embedded --folder . --production --restart yes"}, {"不能用备份还原"}},
      {"another folder", "driver={sqlite};server=/elsewhere;database=LumoraOASample;uid=;pwd=", embeddedOA,
       Holds::OwnData, {kBin + "DbLinkSetup --embedded --folder /elsewhere --sample --restart yes"}},
      {"a folder the shell would split", "driver={sqlite};server=/my data;database=LumoraOA;uid=;pwd=", embeddedOA,
       Holds::OwnData, {kBin + "DbLinkSetup --embedded --folder '/my data' --production --restart yes"}},
      {"a database of its own name", "driver={postgresql};server=db;database=OwnName;uid=u;pwd=p", pgOA, Holds::Data,
       {"--server db --port '' --uid u --database OwnName --restart yes"}},
      {"another server", pgOA, "driver={postgresql};server=db2:5433;database=LumoraOA;uid=lumora;pwd=secret",
       Holds::Nothing, {"PostgreSQL服务器 db2:5433", "请运行（它在终端上询问 lumora 的密码）："}},
      // The user's password on that server is kept: nothing is asked.
      {"another database of the server", pgOA,
       "driver={postgresql};server=DB:5433;database=LumoraOASample;uid=lumora;pwd=secret", Holds::Data,
       {"请运行：cd /srv/lumora && env -u LUMORA_REGISTRY_ROOT " + kBin +
        "DbLinkSetup --postgresql --server db --port 5433 --uid lumora --production --restart yes"},
       {"询问"}},
      {"the password changed", pgOA, "driver={postgresql};server=DB:5433;database=lumoraoa;uid=other;pwd=new",
       Holds::Data, {}},
      {"the same folder written relative", embeddedOA, "driver={sqlite};server=.;database=LumoraOA;uid=;pwd=",
       Holds::OwnData, {}},
      {"a first run", "", embeddedOA, Holds::Nothing, {}},
  };
  RegistryRootSetting setting;
  // Without the variable the commands take the "cd ... && env -u" form that the cases expect; a
  // value left in the developer's shell would change them.
  setting.set(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto notice = switchNotice(c.stored, c.next, c.holds, data, store);
    if (c.says.empty()) {
      // The streamed part is evaluated only if the comparison fails, and then notice holds a
      // value, so the dereference is valid.
      EXPECT_EQ(notice, std::nullopt) << *notice;
      continue;
    }
    ASSERT_TRUE(notice);
    for (const std::string& part : c.says) EXPECT_NE(notice->find(part), std::string::npos) << part << "\n" << *notice;
    for (const std::string& part : c.saysNot) EXPECT_EQ(notice->find(part), std::string::npos) << part;
    // Each command ends its line, and the way back ends the notice.
    std::size_t from = 0;
    // Walks the notice line by line. find gives npos for the last line, which min turns into the
    // size, and from then becomes size + 1 and ends the loop. The empty lines between two "\r"
    // hold no program and pass through.
    for (std::size_t to; from <= notice->size(); from = to + 1) {
      to = std::min(notice->find('\r', from), notice->size());
      const std::string line = notice->substr(from, to - from);
      const auto at = commandIn(line);
      // commandIn gives the place where a command starts in the line. The program's path must not
      // come before it, since a cd or a variable setting may stand in front of the program and
      // belongs to the command.
      if (line.find(kBin) != std::string::npos) EXPECT_TRUE(at && line.find(kBin) >= *at) << line;
      if (to == notice->size()) EXPECT_TRUE(at && line.find(kBin + "DbLinkSetup") >= *at) << line;
    }
  }
}

// The printed commands act on the store they were printed for, from any
// folder: the folder to run them in for the store found there by itself,
// else the store named; the preparation names the store it does not find
// beside its data folder.
TEST(DbLinkSwitch, PrintedCommandsNameTheirStore) {
  const std::string embeddedOA = "driver={sqlite};server=/srv/two/data;database=LumoraOA;uid=;pwd=";
  const std::string pgOA = "driver={postgresql};server=db;database=Second;uid=u;pwd=p";
  // back is the start of the command that returns to the old database, and prepare the command
  // that readies the new one. The store varies while the data folder stays /srv/two/data in every
  // row.
  struct Case {
    std::string name;
    const char* setting;  // LUMORA_REGISTRY_ROOT, or unset
    fs::path store;
    std::string back, prepare;
  };
  // With the variable unset, the store is found from the working folder, so the command changes to
  // /srv/two, the parent of data/registry, and clears the variable. With it set, the command names
  // the store through the variable, even when the store lies beside its data. In the first row the
  // "\r" after --prepare-only proves that nothing more follows it on the line.
  const Case cases[] = {
      {"found in the working folder", nullptr, "/srv/two/data/registry", "cd /srv/two && env -u LUMORA_REGISTRY_ROOT " + kBin + "DbLinkSetup",
       "请运行：cd /srv/two && env -u LUMORA_REGISTRY_ROOT " + kBin + "lumora-server --data /srv/two/data --prepare-only\r"},
      {"named, beside its data", "/srv/two/data/registry", "/srv/two/data/registry",
       "LUMORA_REGISTRY_ROOT=/srv/two/data/registry " + kBin + "DbLinkSetup",
       "LUMORA_REGISTRY_ROOT=/srv/two/data/registry " + kBin + "lumora-server --data /srv/two/data --prepare-only"},
      {"named, kept elsewhere", "/etc/lumora/two", "/etc/lumora/two", "LUMORA_REGISTRY_ROOT=/etc/lumora/two " + kBin + "DbLinkSetup",
       "LUMORA_REGISTRY_ROOT=/etc/lumora/two " + kBin + "lumora-server --data /srv/two/data --prepare-only"},
      {"a path the shell would split", "/srv/my two/data/registry", "/srv/my two/data/registry",
       "LUMORA_REGISTRY_ROOT='/srv/my two/data/registry' " + kBin + "DbLinkSetup",
       "LUMORA_REGISTRY_ROOT='/srv/my two/data/registry' " + kBin + "lumora-server --data /srv/two/data --prepare-only"},
  };
  RegistryRootSetting setting;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null setting unsets the variable, so the first row does not depend on the environment the
    // tests were started in.
    setting.set(c.setting);
    const auto notice = switchNotice(embeddedOA, pgOA, Holds::Nothing, "/srv/two/data", c.store);
    ASSERT_TRUE(notice);
    // Compared at the end of the notice, as the way back must be its last words. The arguments are
    // the same in every row; only what stands before them depends on the store.
    EXPECT_TRUE(notice->ends_with("请运行：" + c.back + " --embedded --folder . --production --restart yes")) << *notice;
    EXPECT_NE(notice->find(c.prepare), std::string::npos) << *notice;
  }
}

// The core keeps the notice of its last save: a switch, then a change that
// keeps the database, then a failed check.
TEST_F(DbLinkSave, TheSaveThatSwitchesKeepsItsNotice) {
  quellin(root()).writeConnectString("driver={sqlite};server=" + dir_.path().string() +
                                     ";database=LumoraOA;uid=;pwd=");
  SetupCore core(root());
  Form f = core.load();
  f.database = Database::Sample;
  ASSERT_FALSE(core.save(f));
  ASSERT_TRUE(core.notice());
  EXPECT_NE(core.notice()->find("LumoraOASample.db"), std::string::npos);
  // The same form saved again: its text now equals the stored one, so the notice of the first save
  // has to go and not be shown a second time.
  ASSERT_FALSE(core.save(f));
  EXPECT_EQ(core.notice(), std::nullopt);
  // The port "x" fails the check, so this save ends before anything is written.
  Form bad = server("srv", "x", "u", "p");
  ASSERT_TRUE(core.save(bad));
  EXPECT_EQ(core.notice(), std::nullopt);
}

// A database another installation's hosts mark, refused: the take-over
// the refusal prints names that database, not the one stored, on this
// store; a server's names its server, user and name.
TEST_F(DbLinkSave, TheRefusalsTakeOverNamesTheDatabaseRefused) {
  // The apostrophe in the name makes the printed command need shell quoting.
  const fs::path other = dir_.path() / "other's";
  fs::create_directories(other);
  {
    auto conn = db::defaultFactory()->open("driver={sqlite};server=" + other.string() + ";database=LumoraOA;uid=;pwd=");
    conn->execute("CREATE TABLE OA_StoreMark (StoreID VARCHAR(64) NOT NULL, RefreshTime DATETIME)");
    // The mark names a store that is not root(), so this installation has to take the database for
    // another's. The row must exist before the update below can set its time back.
    writeMark(*conn, {"0123abcd", dir_.path() / "gone" / "registry"}, "LumoraOA");
    // Its hosts gone for good: the take-over may be made.
    conn->execute("UPDATE OA_StoreMark SET RefreshTime = ?", {Value(Date{2000, 1, 1, 0, 0, 0})});
  }
  const std::string stored = "driver={sqlite};server=" + dir_.path().string() + ";database=LumoraOASample;uid=;pwd=";
  // Both readers must get the same command at the end of the message, whatever else is worded for
  // them.
  for (const MarkReader reader : {MarkReader::CommandLine, MarkReader::Window}) {
    // Puts both rounds on the same start: the sample database in the data folder, so that the
    // refused one differs from the stored one in folder and in name.
    quellin(root()).writeConnectString(stored);
    SetupCore core(root());
    Form f = core.load();
    f.folder = other.string();
    f.database = Database::Production;
    const auto refused = core.save(f, reader);
    ASSERT_TRUE(refused);
    // The expected text comes from the same commandLine and shellWord helpers, so this pins which
    // database and options are named, not how the quoting is done.
    EXPECT_TRUE(refused->message.ends_with(
        "请运行：" + commandLine("DbLinkSetup", root(),
                                "--embedded --folder " + shellWord(other.string()) + " --production --take-over")))
        << refused->message;
    // A refusal comes before the write, so the stored text stays as it was.
    EXPECT_EQ(quellin(root()).ConnectString(), stored);
  }
}

// The notice reads what the database switched to holds: nothing yet (no
// file, or a file no host prepared), data of its own, or the data this
// installation's hosts left there.
TEST_F(DbLinkSave, TheNoticeSaysWhatTheDatabaseHolds) {
  const std::string text = "driver={sqlite};server=" + dir_.path().string() + ";database=";
  // Makes a database as a host would leave it. The ZQ_UserInfor table alone makes it count as
  // holding data; with marked set, a mark under this store's own id makes that data this
  // installation's. A file with just some other table still counts as holding nothing.
  const auto prepare = [&](const std::string& database, bool marked) {
    auto conn = db::defaultFactory()->open(text + database + ";uid=;pwd=");
    conn->execute("CREATE TABLE ZQ_UserInfor (UserName VARCHAR(20))");
    if (!marked) return;
    conn->execute("CREATE TABLE OA_StoreMark (StoreID VARCHAR(64) NOT NULL, RefreshTime DATETIME)");
    writeMark(*conn, {storeId(root()), root()}, database);
  };
  struct Case {
    std::string name;
    std::function<void()> before;
    Database to;
    std::string says, saysNot;
  };
  const Case cases[] = {
      {"no file", [] {}, Database::Sample, "新建的样本数据库只有样本组织", "按它留下的样子"},
      {"a file no host prepared",
       [&] { db::defaultFactory()->open(text + "LumoraOA;uid=;pwd=")->execute("CREATE TABLE T (A INT)"); },
       Database::Production, "新建的数据库是空的", "按它留下的样子"},
      {"data of its own", [&] { prepare("LumoraOASample", false); }, Database::Sample, "它已经有数据", "新建的"},
      {"this installation's data", [&] { prepare("LumoraOA", true); }, Database::Production,
       "本安装以前在那里留下的数据", "新建的"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes what earlier cases made, so that each one starts from what its own before() creates.
    // It must come ahead of that call; a file that is not there is no error for fs::remove.
    for (const char* file : {"LumoraOA.db", "LumoraOASample.db"}) fs::remove(dir_.path() / file);
    // Stored in another folder, so that moving to the data folder is a switch even for the case
    // that keeps the name LumoraOA.
    quellin(root()).writeConnectString("driver={sqlite};server=/elsewhere;database=LumoraOA;uid=;pwd=");
    c.before();
    SetupCore core(root());
    Form f = core.load();
    // Empty means the data folder, where before() has put its file; the loaded form would still
    // say /elsewhere.
    f.folder = "";
    f.database = c.to;
    ASSERT_FALSE(core.save(f));
    ASSERT_TRUE(core.notice());
    EXPECT_NE(core.notice()->find(c.says), std::string::npos) << *core.notice();
    EXPECT_EQ(core.notice()->find(c.saysNot), std::string::npos) << *core.notice();
  }
}

// Only the file name of the program's path is replaced, so the script is looked for in the
// program's folder and not in the working folder. The second check ties the name config_tests to
// the test program: it has to change if that is renamed.
TEST(DbLinkRestart, ScriptIsTheOneBesideTheProgram) {
  EXPECT_EQ(restartScriptBeside("/opt/lumora/bin/DbLinkSetup"), fs::path("/opt/lumora/bin/Resetweb.sh"));
  EXPECT_EQ(ownExecutable().filename(), "config_tests");
}

// The meaning of code depends on kind: the exit status for Ended, the signal for Killed, the errno
// value for NotStarted, and 0 for Missing. A mode of 0 means that no script is written.
struct RunCase {
  std::string name, script;
  mode_t mode;
  RestartResult::Kind kind;
  int code;
};

TEST(DbLinkRestart, ExitStatusIsReported) {
  TempFolder dir;
  const RunCase cases[] = {
      {"Succeeds", "#!/bin/sh\nexit 0\n", 0755, RestartResult::Kind::Ended, 0},
      {"Fails", "#!/bin/sh\nexit 7\n", 0755, RestartResult::Kind::Ended, 7},
      {"Killed", "#!/bin/sh\nkill -TERM $$\n", 0755, RestartResult::Kind::Killed, SIGTERM},
      {"NotExecutable", "#!/bin/sh\nexit 0\n", 0644, RestartResult::Kind::NotStarted, EACCES},
      {"Missing", "", 0, RestartResult::Kind::Missing, 0},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path script = dir.path() / (c.name + ".sh");
    if (c.mode != 0) writeFile(script, c.script, c.mode);
    // The script starts with the construction, and wait then blocks until it has ended. Its output
    // is discarded to keep it out of the test's own.
    RestartRun run(script, RestartRun::Output::Discard);
    const RestartResult r = run.wait();
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.code, c.code);
    // Only an exit status of 0 is a success; Ended alone is not enough, as the script that exits
    // with 7 shows.
    EXPECT_EQ(r.ok(), c.name == "Succeeds");
    if (!r.ok()) {
      // The restart comes after the save, so each failure message must still say that the database
      // configuration has been saved.
      EXPECT_NE(restartFailureMessage(r, script).find("数据库配置已保存"), std::string::npos);
    }
  }
}

TEST(DbLinkRestart, PollReportsTheEndOnce) {
  TempFolder dir;
  const fs::path script = dir.path() / "Resetweb.sh";
  // The short sleep keeps the script running while the first poll is made, which therefore has to
  // return false.
  writeFile(script, "#!/bin/sh\nsleep 0.1\nexit 2\n", 0755);
  RestartRun run(script, RestartRun::Output::Discard);
  EXPECT_FALSE(run.poll());
  while (!run.poll()) ::usleep(10000);
  EXPECT_EQ(run.result().code, 2);
  // Once the end has been seen, poll goes on returning true and does not wait for the process
  // again.
  EXPECT_TRUE(run.poll());
}

}  // namespace
}  // namespace lumora::config::dblink

namespace lumora::config::dblink {
namespace {

// The upload folder the hosts serve (the data folder's own, inside the
// embedded databases' folder) held by its file server: OK waits for it at
// most the hosts' bound, says so naming it, and judges the rest without a
// call there; once it answers, what lies in it is judged again. The
// folder holds another installation's store, which only a walk into it
// finds.
TEST_F(DbLinkSave, AnUploadFolderThatDoesNotAnswerIsLeftOutOfTheJudgement) {
  const std::string stored = "driver={sqlite};server=" + dir_.path().string() + ";database=LumoraOASample;uid=;pwd=";
  quellin(root()).writeConnectString(stored);
  // The same absolute, normalised string is used to hold the folder, to open it again and to look
  // for it in the message, so its spelling has to be one and the same.
  const fs::path uploads = fs::absolute(dir_.path() / "file").lexically_normal();
  fs::create_directories(uploads / "kept" / "registry");
  // The id makes this a store of its own, different from the one at root().
  sys::RegistryStore(uploads / "kept" / "registry").write(std::string(kQuellinKey) + std::string(kStoreIdValue), "bbbb");

  // held tells the test that the call into the folder has begun, and release lets that call go on.
  // The hook takes the future as a shared_future because it can be copied into the lambda; held is
  // taken by reference and must outlive the call.
  std::promise<void> held, release;
  auto heldNow = held.get_future();
  std::shared_future<void> released = release.get_future().share();
  http::detail::holdFirstCallIn(uploads.string(), [&held, released] {
    held.set_value();
    released.wait();
  });
  SetupCore core(root());
  Form f = core.load();
  f.database = Database::Production;
  // Runs on another thread, since save blocks on the held folder while this one moves the clock.
  // core and f must be left alone until get has returned.
  auto saved = std::async(std::launch::async, [&] { return core.save(f); });
  // A limit in real time, so that a fault shows as a failed test and not as one that hangs.
  const auto guard = std::chrono::seconds(60);
  // If the call never came, the hook is removed and the promise kept before leaving: the future
  // from std::async waits for its thread when destroyed, and a late call would otherwise block it
  // for good.
  if (heldNow.wait_for(guard) != std::future_status::ready) {
    http::detail::holdFirstCallIn(uploads.string(), {});
    release.set_value();
    FAIL() << "the upload folder was never asked aside";
  }
  // Moves the clock one second past the hosts' bound, so that the test need not wait for it. This
  // comes after the call is known to be held; a jump made earlier would not count towards its
  // waiting time.
  http::detail::moveClock(std::chrono::duration_cast<std::chrono::milliseconds>(http::kNotAnsweringAfter) +
                          std::chrono::seconds(1));
  ASSERT_EQ(saved.wait_for(guard), std::future_status::ready) << "OK waited on the held folder";
  const auto failure = saved.get();
  EXPECT_FALSE(failure) << failure->message;
  ASSERT_TRUE(core.uploadsUnanswered());
  EXPECT_NE(core.uploadsUnanswered()->find("上传文件夹 " + uploads.string() + " 在 5 秒内没有回应"), std::string::npos)
      << *core.uploadsUnanswered();
  // The message has to fit on a single line.
  EXPECT_EQ(core.uploadsUnanswered()->find('\n'), std::string::npos);
  // save has returned, but the call it gave up on is still stuck in the folder.
  EXPECT_TRUE(callsLeftWaiting());
  // The ";" matters: it tells LumoraOA from LumoraOASample, which begins with the same letters.
  EXPECT_NE(storedText()->find("LumoraOA;"), std::string::npos) << *storedText();
  release.set_value();
  // The released call ends on its own thread, so the test waits for that before it checks that
  // none is left. The call also uses the promise above, which lives only as long as this test.
  EXPECT_TRUE(runtime::files::detail::waitUntilNoStepAside(guard));
  EXPECT_FALSE(callsLeftWaiting());

  // Answering again (as the hosts open it once judged): the store in it refuses.
  http::openJudged(uploads.string());
  // A new core judges from the start. The database changes back to the sample one, so this save is
  // a switch again and looks into the upload folder.
  SetupCore again(root());
  Form g = again.load();
  g.database = Database::Sample;
  const auto refused = again.save(g);
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->message.find((uploads / "kept").string()), std::string::npos) << refused->message;
  EXPECT_FALSE(again.uploadsUnanswered());
  // Still the text of the first save, since the refused one has written nothing.
  EXPECT_NE(storedText()->find("LumoraOA;"), std::string::npos);
}

}  // namespace
}  // namespace lumora::config::dblink
