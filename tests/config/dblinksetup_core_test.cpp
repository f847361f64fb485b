// The set-up tool's logic: the text it builds, the form it shows for a
// stored text, the checks of OK, saving and re-opening, the restart script.
#include <gtest/gtest.h>

#include <csignal>

#include "config/dblinksetup_core.h"
#include "platform/db/db.h"
#include "platform/sys/registry.h"
#include "tests/config/config_test_util.h"

namespace lumora::config::dblink {
namespace {
namespace fs = std::filesystem;
using testing_config::TempFolder;
using testing_config::writeFile;

struct BuildCase {
  std::string name;
  Form form;
  std::string driver, text;
};

TEST(DbLinkText, BuildsTheFivePartForm) {
  const BuildCase cases[] = {
      {"Sample", {"db1", "sa", "pw", "pw", Database::Sample}, "sqlite",
       "driver={sqlite};server=db1;database=LumoraOASample;uid=sa;pwd=pw"},
      {"Production", {"db1", "sa", "pw", "pw", Database::Production}, "sqlite",
       "driver={sqlite};server=db1;database=LumoraOA;uid=sa;pwd=pw"},
      {"FieldsTrimmedOfBlanks", {"  db1 ", " sa", "pw  ", "pw  ", Database::Production}, "sqlite",
       "driver={sqlite};server=db1;database=LumoraOA;uid=sa;pwd=pw"},
      {"BlankServerIsTheEmptyServer", {"   ", "sa", "", "", Database::Sample}, "sqlite",
       "driver={sqlite};server=;database=LumoraOASample;uid=sa;pwd="},
      {"PasswordWithSeparatorsIsBraced", {"db1", "sa", "a;b=c", "a;b=c", Database::Production}, "sqlite",
       "driver={sqlite};server=db1;database=LumoraOA;uid=sa;pwd={a;b=c}"},
      {"ClosingBraceDoubled", {"db1", "sa", "x}y", "x}y", Database::Production}, "sqlite",
       "driver={sqlite};server=db1;database=LumoraOA;uid=sa;pwd={x}}y}"},
      {"OtherDriverKept", {"db1", "sa", "pw", "pw", Database::Production}, "postgresql",
       "driver={postgresql};server=db1;database=LumoraOA;uid=sa;pwd=pw"},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = buildText(c.form, c.driver);
    EXPECT_EQ(text, c.text);
    // What the tool writes, the database layer reads as typed (trimmed).
    const db::ConnectionText t = db::ConnectionText::parse(text);
    EXPECT_EQ(t.pwd, c.form.password.substr(0, c.form.password.find_last_not_of(' ') + 1));
  }
}

struct ShowCase {
  std::string name, text;
  std::string server, user, password;
  Database database;
};

TEST(DbLinkText, StoredTextFillsTheForm) {
  const ShowCase cases[] = {
      {"NoText", "", "", "", "", Database::Sample},
      {"Production", "driver={sql server};server=(local);database=LumoraOA;uid=sa;pwd=x", "(local)", "sa", "x",
       Database::Production},
      {"ProductionAnyCase", "driver={sqlite};server=/d;DATABASE=lumoraoa;uid=u;pwd=", "/d", "u", "",
       Database::Production},
      {"Sample", "driver={sqlite};server=/d;database=LumoraOASample;uid=u;pwd=p", "/d", "u", "p",
       Database::Sample},
      {"OtherDatabaseShowsSample", "driver={sqlite};server=/d;database=Other;uid=u;pwd=p", "/d", "u", "p",
       Database::Sample},
      {"BracedPassword", "driver={sqlite};server=/d;database=LumoraOA;uid=u;pwd={a;b=c}", "/d", "u", "a;b=c",
       Database::Production},
      {"UnreadableText", "driver={sqlite;server", "", "", "", Database::Sample},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Form f = formFromText(c.text);
    EXPECT_EQ(f.server, c.server);
    EXPECT_EQ(f.user, c.user);
    EXPECT_EQ(f.password, c.password);
    EXPECT_EQ(f.confirm, c.password);
    EXPECT_EQ(f.database, c.database);
  }
}

struct CheckCase {
  std::string name;
  Form form;
  std::optional<std::string_view> message;
  Field focus;
  bool clears;
};

TEST(DbLinkChecks, FirstFailingCheckReports) {
  const CheckCase cases[] = {
      {"NoServer", {"", "sa", "a", "b"}, kServerEmpty, Field::Server, false},
      {"NoUser", {"db", "", "a", "b"}, kUserEmpty, Field::User, false},
      {"PasswordsDiffer", {"db", "sa", "a", "b"}, kPasswordsDiffer, Field::Password, true},
      {"PasswordsDifferInCase", {"db", "sa", "Pw", "pw"}, kPasswordsDiffer, Field::Password, true},
      {"EmptyPasswordsAccepted", {"db", "sa", "", ""}, std::nullopt, Field::Server, false},
      {"BlankServerAccepted", {"  ", "sa", "p", "p"}, std::nullopt, Field::Server, false},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto failure = checkForm(c.form);
    ASSERT_EQ(failure.has_value(), c.message.has_value());
    if (!failure) continue;
    EXPECT_EQ(failure->message, *c.message);
    EXPECT_EQ(failure->focus, c.focus);
    EXPECT_EQ(failure->clearPasswords, c.clears);
  }
}

class DbLinkSave : public ::testing::Test {
 protected:
  fs::path root() const { return dir_.path() / "registry"; }
  std::optional<std::string> storedText() {
    try {
      return quellin(root()).ConnectString();
    } catch (const VbError&) {
      return std::nullopt;
    }
  }
  TempFolder dir_;
};

TEST_F(DbLinkSave, FirstRunShowsEmptyFieldsAndWritesTheSampleText) {
  SetupCore core(root());
  Form f = core.load();
  EXPECT_EQ(f.server, "");
  EXPECT_EQ(f.database, Database::Sample);
  f.server = "srv";
  f.user = "sa";
  f.password = f.confirm = "pw";
  EXPECT_FALSE(core.save(f));
  EXPECT_EQ(storedText(), "driver={sqlite};server=srv;database=LumoraOASample;uid=sa;pwd=pw");
  EXPECT_EQ(core.currentText(), storedText());
}

// The password's ";" and "=" come back as typed when the tool opens again.
TEST_F(DbLinkSave, PasswordWithSeparatorsSurvivesSaveAndReopen) {
  for (const std::string pw : {"a;b=c", "{x}", "=;=", "p}w;"}) {
    SCOPED_TRACE(pw);
    SetupCore core(root());
    Form f = core.load();
    f.server = "srv";
    f.user = "u;=";
    f.password = f.confirm = pw;
    f.database = Database::Production;
    ASSERT_FALSE(core.save(f));
    const Form reopened = SetupCore(root()).load();
    EXPECT_EQ(reopened.password, pw);
    EXPECT_EQ(reopened.confirm, pw);
    EXPECT_EQ(reopened.user, "u;=");
    EXPECT_EQ(reopened.server, "srv");
    EXPECT_EQ(reopened.database, Database::Production);
  }
}

TEST_F(DbLinkSave, ChangedPasswordRewritesTheProductionText) {
  quellin(root()).writeConnectString("driver={sqlite};server=/data;database=LumoraOA;uid=sa;pwd=old");
  SetupCore core(root());
  Form f = core.load();
  EXPECT_EQ(f.database, Database::Production);
  f.password = f.confirm = "new";
  ASSERT_FALSE(core.save(f));
  EXPECT_EQ(storedText(), "driver={sqlite};server=/data;database=LumoraOA;uid=sa;pwd=new");
  f.database = Database::Sample;
  ASSERT_FALSE(core.save(f));
  EXPECT_EQ(storedText(), "driver={sqlite};server=/data;database=LumoraOASample;uid=sa;pwd=new");
}

TEST_F(DbLinkSave, FailedCheckWritesNothingAndEmptiesPasswords) {
  SetupCore core(root());
  Form f = core.load();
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

// A store set up for another engine stays on it.
TEST_F(DbLinkSave, StoredDriverIsKept) {
  sys::RegistryStore(root()).write(std::string(kQuellinKey) + "ConnectString",
                                   "driver={postgresql};server=pg;database=LumoraOA;uid=a;pwd=b");
  SetupCore core(root());
  Form f = core.load();
  f.server = "pg2";
  ASSERT_FALSE(core.save(f));
  EXPECT_EQ(storedText(), "driver={postgresql};server=pg2;database=LumoraOA;uid=a;pwd=b");
}

TEST_F(DbLinkSave, UnreadableStoreIsReportedNotTakenForAFirstRun) {
  sys::RegistryStore(root()).write(std::string(kQuellinKey) + "ConnectString", "lumora-protected:1:AAAA");
  SetupCore core(root());
  EXPECT_THROW(core.load(), VbError);
}

TEST(DbLinkRestart, ScriptIsTheOneBesideTheProgram) {
  EXPECT_EQ(restartScriptBeside("/opt/lumora/bin/DbLinkSetup"), fs::path("/opt/lumora/bin/Resetweb.sh"));
  EXPECT_EQ(ownExecutable().filename(), "config_tests");
}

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
    RestartRun run(script, RestartRun::Output::Discard);
    const RestartResult r = run.wait();
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.ok(), c.name == "Succeeds");
    if (!r.ok()) {
      EXPECT_NE(restartFailureMessage(r, script).find("数据库配置已保存"), std::string::npos);
    }
  }
}

TEST(DbLinkRestart, PollReportsTheEndOnce) {
  TempFolder dir;
  const fs::path script = dir.path() / "Resetweb.sh";
  writeFile(script, "#!/bin/sh\nsleep 0.1\nexit 2\n", 0755);
  RestartRun run(script, RestartRun::Output::Discard);
  EXPECT_FALSE(run.poll());
  while (!run.poll()) ::usleep(10000);
  EXPECT_EQ(run.result().code, 2);
  EXPECT_TRUE(run.poll());
}

}  // namespace
}  // namespace lumora::config::dblink
