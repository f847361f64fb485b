// The upgrade of the pictures stored bodies show: N mails, each showing
// its sender's own upload (a share of them by the site's absolute address,
// those also naming a picture nobody stored), stored as schema 20 left
// them, with an upload folder that holds each mail's picture and F files of
// work begun before uploaders were recorded; brought to the current schema
// (steps 21 to 24, 21 reading the folder); then the same mails as the
// earlier reading of 21 left those of absolute addresses (unshown),
// repaired (step 23); then as the first form of 23 left them, a row for
// the name nobody stored, mended (step 24). Prints the time of each and
// what the repairs did. The database must hold no mail: a bench database a
// server made, or an empty one.
//   lumora-picture-upgrade --connect TEXT [--mails N] [--absolute PERCENT] [--files F]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "libs/all_pages.h"
#include "platform/db/db.h"
#include "runtime/frame/page_registry.h"
#include "runtime/setup/install.h"

namespace {

using lumora::Value;
namespace db = lumora::db;
namespace fs = std::filesystem;

struct Options {
  std::string connect;
  long long mails = 100000;
  long long absolutePercent = 10;
  long long files = 100000;
};

bool parse(int argc, char** argv, Options* o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "--connect") o->connect = v;
    else if (k == "--mails") o->mails = std::atoll(v.c_str());
    else if (k == "--absolute") o->absolutePercent = std::atoll(v.c_str());
    else if (k == "--files") o->files = std::atoll(v.c_str());
    else return false;
  }
  return !o->connect.empty() && o->mails > 0 && o->files >= 0 && (argc % 2) == 1;
}

// Rows a statement, so that both engines take the values of one.
constexpr long long kRows = 100;

void insertRows(db::Connection& conn, const std::string& head, int columns, long long n,
                const std::function<bool(long long, std::vector<Value>&)>& row) {
  std::string tuple = "(";
  for (int c = 0; c < columns; ++c) tuple += c ? ", ?" : "?";
  tuple += ")";
  for (long long from = 0; from < n; from += kRows) {
    const long long to = std::min(n, from + kRows);
    std::string sql;
    std::vector<Value> params;
    for (long long i = from; i < to; ++i)
      if (row(i, params)) sql += (sql.empty() ? "" : ", ") + tuple;
    if (!sql.empty()) conn.execute(head + " VALUES " + sql, params);
  }
}

std::string pictureOf(long long i) { return "20261231000000sa_" + std::to_string(i) + ".gif"; }
// A name nobody stored, which the mails of absolute addresses also show.
std::string guessOf(long long i) { return "20261231235959sa_" + std::to_string(i) + ".gif"; }
// A picture of work begun before uploaders were recorded.
std::string earlierOf(long long i) { return "20251130000000sa_" + std::to_string(i) + ".gif"; }

bool absolute(const Options& o, long long i) { return i % 100 < o.absolutePercent; }

double seconds(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long long count(db::Connection& conn, const std::string& sql) { return conn.scalar(sql).toInt64(); }

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, &o)) {
    std::cerr << "usage: lumora-picture-upgrade --connect TEXT [--mails N] [--absolute PERCENT] [--files F]\n";
    return 2;
  }
  lumora::runtime::PageRegistry pages;
  lumora::libs::registerAllPages(pages);
  const fs::path folder = fs::temp_directory_path() / ("lumora-picture-upgrade-" + std::to_string(::getpid()));
  try {
    auto conn = db::defaultFactory()->open(o.connect);
    lumora::runtime::prepareDatabase(*conn, {}, &pages);
    lumora::runtime::ensureSaAccount(*conn, std::string("bench"));
    if (conn->scalar("SELECT COUNT(*) FROM ZQ_Email").toInt64() != 0) {
      std::cerr << "lumora-picture-upgrade: the database holds mail; give it an empty one\n";
      return 1;
    }
    fs::create_directories(folder);
    for (long long i = 0; i < o.mails; ++i) std::ofstream(folder / pictureOf(i)) << "GIF89a";
    for (long long i = 0; i < o.files; ++i) std::ofstream(folder / earlierOf(i)) << "GIF89a";
    {
      auto tx = conn->begin();
      insertRows(*conn, "INSERT INTO ZQ_Email (ZQID, EmailSubject, EmailContent, EmailFrom, EmailTo, EmailStatus)", 6,
                 o.mails, [&](long long i, std::vector<Value>& p) {
                   const bool abs = absolute(o, i);
                   const std::string at = abs ? "http://localhost:18600/file/" : "file/";
                   std::string body = "<p>正文 " + std::to_string(i) + "</p><p><img src=\"" + at + pictureOf(i) +
                                      "\" border=0></p>";
                   if (abs) body += "<p><img src=\"" + at + guessOf(i) + "\"></p>";
                   p.insert(p.end(), {Value(i + 1), Value("图"), Value(body), Value("sa"), Value("*sa-0-0-0*"),
                                      Value("1")});
                   return true;
                 });
      insertRows(*conn, "INSERT INTO OA_Picture (SourceID, Source, PictureName)", 3, o.mails,
                 [&](long long i, std::vector<Value>& p) {
                   p.insert(p.end(), {Value(i + 1), Value("1"), Value("*" + pictureOf(i))});
                   return true;
                 });
      insertRows(*conn, "INSERT INTO OA_PictureFile (SourceID, Source, PictureName, Shown)", 4, o.mails,
                 [&](long long i, std::vector<Value>& p) {
                   p.insert(p.end(), {Value(i + 1), Value("1"), Value(pictureOf(i)), Value("1")});
                   return true;
                 });
      insertRows(*conn, "INSERT INTO OA_PictureUpload (PictureName, UploaderKind, Uploader)", 3, o.mails,
                 [&](long long i, std::vector<Value>& p) {
                   p.insert(p.end(), {Value(pictureOf(i)), Value("S"), Value("sa")});
                   return true;
                 });
      conn->execute("UPDATE OA_SchemaVersion SET Version = 20");
      tx.commit();
    }
    // As a database in use: its planner knows the tables' sizes.
    conn->execute("ANALYZE");
    const double from20 = seconds([&] { lumora::runtime::prepareDatabase(*conn, folder, &pages); });
    const long long unshown = count(*conn, "SELECT COUNT(*) FROM OA_PictureFile WHERE Shown = '0'");
    const long long recorded = count(*conn, "SELECT COUNT(*) FROM OA_PictureUpload") - o.mails;
    {
      // As the earlier reading of 21 left them: the absolute ones unshown.
      auto tx = conn->begin();
      conn->execute("UPDATE OA_PictureFile SET Shown = '0' WHERE PictureName IN (SELECT f.PictureName FROM"
                    " OA_PictureFile f JOIN ZQ_Email m ON m.ZQID = f.SourceID WHERE f.Source = '1' AND"
                    " m.EmailContent LIKE ?)",
                    {Value("%http://localhost:18600/file/%")});
      conn->execute("UPDATE OA_SchemaVersion SET Version = 21");
      tx.commit();
    }
    const long long damaged = count(*conn, "SELECT COUNT(*) FROM OA_PictureFile WHERE Shown = '0'");
    const double repair = seconds([&] { lumora::runtime::prepareDatabase(*conn, folder, &pages); });
    const long long left = count(*conn, "SELECT COUNT(*) FROM OA_PictureFile WHERE Shown = '0'");
    {
      // As the first form of 23 left them: a row of the name nobody stored.
      auto tx = conn->begin();
      insertRows(*conn, "INSERT INTO OA_Picture (SourceID, Source, PictureName)", 3, o.mails,
                 [&](long long i, std::vector<Value>& p) {
                   if (!absolute(o, i)) return false;
                   p.insert(p.end(), {Value(i + 1), Value("1Q"), Value("*" + guessOf(i))});
                   return true;
                 });
      insertRows(*conn, "INSERT INTO OA_PictureFile (SourceID, Source, PictureName, Shown)", 4, o.mails,
                 [&](long long i, std::vector<Value>& p) {
                   if (!absolute(o, i)) return false;
                   p.insert(p.end(), {Value(i + 1), Value("1Q"), Value(guessOf(i)), Value("1")});
                   return true;
                 });
      conn->execute("UPDATE OA_SchemaVersion SET Version = 23");
      tx.commit();
    }
    const long long given = count(*conn, "SELECT COUNT(*) FROM OA_PictureFile WHERE Source = '1Q'");
    const double mend = seconds([&] { lumora::runtime::prepareDatabase(*conn, folder, &pages); });
    const long long kept = count(*conn, "SELECT COUNT(*) FROM OA_PictureFile WHERE Source = '1Q'");
    std::cout << o.mails << " mails, " << o.absolutePercent << "% by the absolute address, " << o.files
              << " earlier files: from 20 " << from20 << " s (" << unshown << " rows unshown after, " << recorded
              << " earlier uploads recorded), repair at 21 " << repair << " s (" << damaged << " unshown before, "
              << left << " after), mend at 23 " << mend << " s (" << given << " rows of the first repair, " << kept
              << " kept)\n";
    {
      auto tx = conn->begin();
      for (const char* t : {"ZQ_Email", "OA_Picture", "OA_PictureFile", "OA_PictureUpload", "ZQ_EmailRecipient"})
        conn->execute(std::string("DELETE FROM ") + t);
      tx.commit();
    }
  } catch (const std::exception& e) {
    std::cerr << "lumora-picture-upgrade: " << e.what() << "\n";
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 1;
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
