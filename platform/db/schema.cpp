// The schema files: a small neutral table language read into definitions,
// and the start-up step that creates or brings forward a database from them.
#include "platform/db/schema.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/sys/settings.h"
#include "lumora/source_dir.h"

namespace lumora::db {
namespace {

// Reads schema text into a SchemaDef and then brings a database up to it. Parser::split cuts a
// file into statements, tokenize cuts a statement into tokens, and statement() picks createTable,
// createIndex or insert, which append to one shared SchemaDef. Tables are looked up in that same
// SchemaDef, so a table must be declared before its indexes and seed rows, earlier in the file or
// in a file read before it. applySchema then works through the finished definition in one
// transaction: tables and columns, then indexes, then migrations, then the version.
struct Statement {
  std::string text;  // comments blanked out, lines kept
  int line = 1;      // where it starts
};

// A Text token keeps its quotes, so a quoted bracket or comma never equals the bare "(" or ","
// that the parser looks for by text alone. A Number keeps its minus sign; Punct is one character.
struct Token {
  enum Kind { Word, Number, Text, Punct } kind;
  std::string text;
  int line;
};

// One parser serves one file, but out_ may already hold what earlier files declared; loadSchema
// relies on that.
class Parser {
 public:
  Parser(SchemaDef& out, std::string_view file) : out_(out), file_(file) {}
  void parse(std::string_view text);

 private:
  // Being noreturn, it can end a branch that yields no value, as in column() and at(). The
  // exception carries the text "file:line: what".
  [[noreturn]] void fail(int line, const std::string& what) const {
    throw DbError(kProviderError, file_ + ":" + std::to_string(line) + ": " + what);
  }
  std::vector<Statement> split(std::string_view text);
  std::vector<Token> tokenize(const Statement& st) const;
  void statement(const Statement& st);
  void createTable(const std::vector<Token>& t, std::size_t& i);
  void createIndex(const std::vector<Token>& t, std::size_t& i, bool unique);
  void insert(const Statement& st, const std::vector<Token>& t);
  ColumnDef column(const std::vector<Token>& t, std::size_t& i);
  // A missing token is reported on the line of the last one, so t must not be empty. split() keeps
  // to this by dropping blank statements.
  const Token& at(const std::vector<Token>& t, std::size_t i) const {
    if (i >= t.size()) fail(t.back().line, "the statement ends too early");
    return t[i];
  }
  // The lookahead for optional words: past the end it answers false, where at() would throw.
  bool isWord(const std::vector<Token>& t, std::size_t i, std::string_view w) const {
    return i < t.size() && t[i].kind == Token::Word && iequals(t[i].text, w);
  }
  // Steps over one required word or sign, in either letter case; i moves only when it matched.
  void expect(const std::vector<Token>& t, std::size_t& i, std::string_view what) const {
    const Token& k = at(t, i);
    if (!iequals(k.text, what) || k.kind == Token::Text)
      fail(k.line, "expected '" + std::string(what) + "', found '" + k.text + "'");
    ++i;
  }
  // No word is reserved, so a column may bear the name of a keyword. The spelling is kept as
  // written; comparisons elsewhere ignore case.
  std::string name(const std::vector<Token>& t, std::size_t& i) const {
    const Token& k = at(t, i);
    if (k.kind != Token::Word) fail(k.line, "expected a name, found '" + k.text + "'");
    ++i;
    return k.text;
  }
  // For widths and precisions: "50" gives 50, while "-5" and "5.0" are refused although both are
  // Number tokens.
  int number(const std::vector<Token>& t, std::size_t& i) const {
    const Token& k = at(t, i);
    if (k.kind != Token::Number || k.text.find('.') != std::string::npos || k.text[0] == '-')
      fail(k.line, "expected a whole number, found '" + k.text + "'");
    ++i;
    return std::atoi(k.text.c_str());
  }
  // The pointer goes into out_.tables and holds only until the next table is added. createIndex
  // and insert add none while they use it.
  TableDef* findTable(std::string_view n) {
    for (auto& tb : out_.tables)
      if (iequals(tb.name, n)) return &tb;
    return nullptr;
  }

  // A reference, so the SchemaDef must outlive the parser. After a failure it holds the statements
  // read before it; parseSchema and loadSchema keep it local, so a throw discards it.
  SchemaDef& out_;
  std::string file_;
};

// Splits at ';' outside quotes; "--" starts a comment, "-- version N" sets
// the version.
std::vector<Statement> Parser::split(std::string_view text) {
  std::vector<Statement> out;
  Statement cur;
  int line = 1;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!quoted && c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
      // Without a newline find() gives npos, and min() turns that into the end of the text.
      const std::size_t end = std::min(text.find('\n', i), text.size());
      std::string_view comment = text.substr(i + 2, end - i - 2);
      while (!comment.empty() && (comment.front() == ' ' || comment.front() == '\t'))
        comment.remove_prefix(1);
      // "-- version 12" leaves "version 12" here, and the text from position 8 on gives 12. Any
      // comment that starts with "version " must be such a line: "-- version 3 draft" fails on the
      // extra word.
      if (comment.size() > 8 && iequals(comment.substr(0, 8), "version ")) {
        std::istringstream in{std::string(comment.substr(8))};
        int v = -1;
        std::string rest;
        if (!(in >> v) || (in >> rest) || v < 0) fail(line, "a version line needs one number");
        // The highest number wins, across files too, since out_ is shared.
        out_.version = std::max(out_.version, v);
      }
      // The loop's ++i then lands on the newline itself, which is counted and kept, so line
      // numbers after a comment stay right.
      i = end - 1;
      continue;
    }
    // At the first character that is not blank, the blanks gathered so far are dropped and the
    // line is noted. Text and line thus start at the same place, which tokenize() needs to count
    // on from there.
    if (cur.text.find_first_not_of(" \t\r\n") == std::string::npos && c != ' ' && c != '\t' &&
        c != '\r' && c != '\n' && c != ';') {
      cur.text.clear();
      cur.line = line;
    }
    // A doubled quote inside a text flips the flag twice and leaves it as it was, so in 'a'';b'
    // the semicolon still counts as quoted.
    if (c == '\'') quoted = !quoted;
    if (c == ';' && !quoted) {
      // A lone ';' makes no statement, so each one handed on has at least one token.
      if (cur.text.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(cur);
      cur = Statement{};
      continue;
    }
    if (c == '\n') ++line;
    cur.text += c;
  }
  if (quoted) fail(line, "a quoted text is not closed");
  if (cur.text.find_first_not_of(" \t\r\n") != std::string::npos)
    fail(cur.line, "the statement does not end with ';'");
  return out;
}

// The cast comes first because char may be signed: a byte such as 0xE4 would then be negative,
// which isalpha does not allow and which would never reach 0x80.
bool isWordStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalpha(u) || c == '_' || u >= 0x80;
}

std::vector<Token> Parser::tokenize(const Statement& st) const {
  std::vector<Token> out;
  const std::string& s = st.text;
  int line = st.line;
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (isWordStart(c)) {
      // UTF-8 bytes are letters: user-defined columns carry Chinese names.
      std::size_t j = i;
      while (j < s.size() && (isWordStart(s[j]) || std::isdigit(static_cast<unsigned char>(s[j])))) ++j;
      // Digits may follow the first letter but not start a word: "Col2" is one Word, "2Col" a
      // Number and a Word.
      out.push_back({Token::Word, s.substr(i, j - i), line});
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '-' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      // "-1" becomes one Number, so DEFAULT -1 needs no sign handling in column(). A minus with no
      // digit after it falls through to Punct.
      std::size_t j = i + 1;
      while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
      out.push_back({Token::Number, s.substr(i, j - i), line});
      i = j;
    } else if (c == '\'') {
      // split() has made sure that the quotes are closed, so this scan ends on a closing quote.
      // Doubled quotes stay doubled, which keeps the token valid as SQL.
      std::size_t j = i + 1;
      while (j < s.size()) {
        if (s[j] == '\'' && j + 1 < s.size() && s[j + 1] == '\'') {
          j += 2;
        } else if (s[j] == '\'') {
          break;
        } else {
          if (s[j] == '\n') ++line;
          ++j;
        }
      }
      out.push_back({Token::Text, s.substr(i, j + 1 - i), line});  // kept with its quotes
      i = j + 1;
    } else {
      out.push_back({Token::Punct, std::string(1, c), line});
      ++i;
    }
  }
  return out;
}

// The whole file is split before the first statement is read, so an open quote or a missing ';' is
// reported ahead of mistakes in earlier statements.
void Parser::parse(std::string_view text) {
  for (const Statement& st : split(text)) statement(st);
}

void Parser::statement(const Statement& st) {
  const std::vector<Token> t = tokenize(st);
  std::size_t i = 0;
  if (isWord(t, 0, "CREATE")) {
    i = 1;
    if (isWord(t, i, "TABLE")) return createTable(t, ++i);
    const bool unique = isWord(t, i, "UNIQUE");
    if (unique) ++i;
    if (isWord(t, i, "INDEX")) return createIndex(t, ++i, unique);
  } else if (isWord(t, 0, "INSERT") && isWord(t, 1, "INTO")) {
    return insert(st, t);
  }
  // CREATE followed by something other than TABLE, INDEX or UNIQUE INDEX also ends here, and the
  // message names just the first word.
  fail(t.front().line, "a statement the schema language does not have: '" + t.front().text + "'");
}

// The table is built apart and added only once its closing bracket is read and nothing follows, so
// out_ never holds half a table.
void Parser::createTable(const std::vector<Token>& t, std::size_t& i) {
  const int line = at(t, i).line;
  TableDef table;
  table.name = name(t, i);
  if (findTable(table.name)) fail(line, "table " + table.name + " is declared twice");
  expect(t, i, "(");
  // Each round reads one column, so an empty list fails, and so does a comma before the closing
  // bracket, because column() wants a name next.
  for (;;) {
    const int colLine = at(t, i).line;
    ColumnDef c = column(t, i);
    for (const auto& other : table.columns)
      if (iequals(other.name, c.name)) fail(colLine, "column " + c.name + " is declared twice");
    table.columns.push_back(std::move(c));
    if (at(t, i).text == ",") {
      ++i;
      continue;
    }
    expect(t, i, ")");
    break;
  }
  if (i != t.size()) fail(t[i].line, "unexpected '" + t[i].text + "' after the table");
  out_.tables.push_back(std::move(table));
}

// Reads name, type and options, and stops at the "," or ")" that createTable handles. Name
// VARCHAR(50) NOT NULL DEFAULT 'x' gives type VarChar, width 50, notNull set and defaultSql 'x'
// with its quotes.
ColumnDef Parser::column(const std::vector<Token>& t, std::size_t& i) {
  ColumnDef c;
  c.name = name(t, i);
  const Token& typeTok = at(t, i);
  const std::string type = toUpperAscii(name(t, i));
  if (type == "IDENTITY") {
    c.type = ColumnType::Identity;
  } else if (type == "INT" || type == "SMALLINT" || type == "TINYINT") {
    c.type = ColumnType::Int;
  } else if (type == "BIGINT") {
    c.type = ColumnType::BigInt;
  } else if (type == "FLOAT" || type == "REAL" || type == "MONEY") {
    c.type = ColumnType::Float;
  } else if (type == "DECIMAL" || type == "NUMERIC") {
    // DECIMAL(10,2) has both numbers checked as whole numbers and then dropped; the column is a
    // Float like any other.
    c.type = ColumnType::Float;
    if (i < t.size() && t[i].text == "(") {
      ++i;
      number(t, i);
      if (at(t, i).text == ",") number(t, ++i);
      expect(t, i, ")");
    }
  } else if (type == "VARCHAR" || type == "CHAR" || type == "NVARCHAR") {
    c.type = ColumnType::VarChar;
    if (i >= t.size() || t[i].text != "(") fail(typeTok.line, typeTok.text + " needs a width");
    ++i;
    // VARCHAR(MAX) becomes Text and its width stays unset; VARCHAR(50) stays VarChar with width
    // 50.
    if (isWord(t, i, "MAX")) {
      c.type = ColumnType::Text;
      ++i;
    } else {
      c.width = number(t, i);
      if (c.width <= 0) fail(typeTok.line, "a text width must be above 0");
    }
    expect(t, i, ")");
  } else if (type == "TEXT" || type == "NTEXT") {
    c.type = ColumnType::Text;
  } else if (type == "DATETIME" || type == "SMALLDATETIME") {
    c.type = ColumnType::DateTime;
  } else if (type == "IMAGE") {
    c.type = ColumnType::Image;
  } else if (type == "BIT") {
    c.type = ColumnType::Bit;
  } else {
    fail(typeTok.line, "unknown column type '" + typeTok.text + "'");
  }
  // Options may come in any order. A plain NULL is accepted and changes nothing.
  while (i < t.size() && t[i].text != "," && t[i].text != ")") {
    if (isWord(t, i, "NOT")) {
      ++i;
      expect(t, i, "NULL");
      c.notNull = true;
    } else if (isWord(t, i, "NULL")) {
      ++i;
    } else if (isWord(t, i, "UNIQUE")) {
      ++i;
      c.unique = true;
    } else if (isWord(t, i, "DEFAULT")) {
      const Token& v = at(t, ++i);
      if (v.kind == Token::Number || v.kind == Token::Text) {
        // Stored as SQL source, quotes and sign included, not as a decoded value.
        c.defaultSql = v.text;
      } else if (v.kind == Token::Word && iequals(v.text, "NOW")) {
        // Stored in capitals however the file spells it, so code that reads defaultSql meets one
        // form. The quoted text 'NOW' keeps its quotes and stays distinct.
        c.defaultSql = "NOW";
      } else {
        fail(v.line, "a default must be a number, a quoted text or NOW");
      }
      ++i;
    } else {
      fail(t[i].line, "unexpected '" + t[i].text + "' in column " + c.name);
    }
  }
  return c;
}

void Parser::createIndex(const std::vector<Token>& t, std::size_t& i, bool unique) {
  IndexDef ix;
  ix.unique = unique;
  ix.name = name(t, i);
  expect(t, i, "ON");
  const int line = at(t, i).line;
  ix.table = name(t, i);
  const TableDef* table = findTable(ix.table);
  if (!table) fail(line, "index " + ix.name + " is on an undeclared table " + ix.table);
  expect(t, i, "(");
  for (;;) {
    const int colLine = at(t, i).line;
    std::string col = name(t, i);
    // Checked here so that a misspelt column fails with its file and line, not later as an engine
    // error in applySchema.
    if (std::none_of(table->columns.begin(), table->columns.end(),
                     [&](const ColumnDef& c) { return iequals(c.name, col); }))
      fail(colLine, "table " + ix.table + " has no column " + col);
    ix.columns.push_back(std::move(col));
    const bool down = isWord(t, i, "DESC");
    if (down || isWord(t, i, "ASC")) ++i;
    // Filled in step with columns, ASC or nothing giving false: (Owner, Created DESC) gives
    // {false, true}.
    ix.descending.push_back(down);
    if (at(t, i).text == ",") {
      ++i;
      continue;
    }
    expect(t, i, ")");
    break;
  }
  if (i != t.size()) fail(t[i].line, "unexpected '" + t[i].text + "' after the index");
  // Names must differ over all tables, not just within one: applySchema creates indexes with IF
  // NOT EXISTS, which goes by name and would pass over the second one silently.
  for (const auto& other : out_.indexes)
    if (iequals(other.name, ix.name)) fail(line, "index " + ix.name + " is declared twice");
  out_.indexes.push_back(std::move(ix));
}

// Seed rows stay as written: plain INSERT ... VALUES, which both engines read.
void Parser::insert(const Statement& st, const std::vector<Token>& t) {
  // Starts after INSERT INTO. Only the table name is checked here; columns and values are left to
  // the engine when the row is run.
  std::size_t i = 2;
  const int line = at(t, i).line;
  const std::string table = name(t, i);
  TableDef* def = findTable(table);
  if (!def) fail(line, "rows for an undeclared table " + table);
  std::string sql = st.text;
  sql.erase(0, sql.find_first_not_of(" \t\r\n"));
  sql.erase(sql.find_last_not_of(" \t\r\n") + 1);
  // Rows are kept in file order, the order applySchema runs them in.
  def->seedSql.push_back(std::move(sql));
}

}  // namespace

SchemaDef parseSchema(std::string_view text, std::string_view fileName) {
  SchemaDef out;
  Parser(out, fileName).parse(text);
  return out;
}

SchemaDef loadSchema(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // If the folder cannot be opened, ec is set and the loop has nothing to visit; the check after
  // it reports the error.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().extension() == ".sql") files.push_back(e.path());
  if (ec) throw DbError(kProviderError, "The schema folder cannot be read: " + ec.message());
  // A directory lists its files in no fixed order. Sorting settles which come first: b.sql may
  // index a table of a.sql, but not the other way round.
  std::sort(files.begin(), files.end());
  SchemaDef out;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // An empty file passes: copying no characters sets the fail bit of text, not of in.
    if (!in) throw DbError(kProviderError, "The schema file " + f.filename().string() + " cannot be read");
    Parser(out, f.filename().string()).parse(text.str());
  }
  return out;
}

void applySchema(Connection& conn, const SchemaDef& schema, const std::vector<Migration>& migrations) {
  auto tx = conn.begin();
  // Hosts that start at once bring the database forward one after the
  // other: the next finds the version the first recorded and runs nothing.
  conn.holdUntilCommit("schema", "apply");
  // The new table has no row yet, so the query below finds NULL, the mark of a database without a
  // recorded version.
  if (!conn.tableExists("OA_SchemaVersion")) {
    ColumnDef version;
    version.name = "Version";
    version.type = ColumnType::Int;
    conn.createTable("OA_SchemaVersion", {version});
  }
  const Value before = conn.scalar("SELECT MAX(Version) FROM OA_SchemaVersion");
  // No version counts as 0, so a new database runs each migration numbered 1 or higher.
  const long long storedVersion = before.isNull() || before.isEmpty() ? 0 : before.toInt64();
  for (const TableDef& table : schema.tables) {
    // An empty column list is taken to mean that the table does not exist.
    const std::vector<std::string> existing = conn.columnsOf(table.name);
    if (existing.empty()) {
      conn.createTable(table.name, table.columns);
      for (const std::string& seed : table.seedSql) conn.execute(seed);
      continue;
    }
    // An existing table only gains columns. One that the schema no longer lists stays, and so does
    // a changed type other than BIGINT.
    for (const ColumnDef& c : table.columns) {
      const bool present = std::any_of(existing.begin(), existing.end(),
                                       [&](const std::string& n) { return iequals(n, c.name); });
      // columnsOf gives names without types, so the driver is asked to widen a present BIGINT
      // column on each run, whatever its stored width.
      if (!present)
        conn.addColumn(table.name, c);
      else if (c.type == ColumnType::BigInt)
        conn.driver().widenColumn(table.name, c);  // keys an older schema kept in 32 bits
    }
  }
  Driver& d = conn.driver();
  // Indexes wait until all tables are done, because one may cover a column added just above.
  for (const IndexDef& ix : schema.indexes) {
    std::string cols;
    // Builds the column list, such as "Owner, Created DESC", with each name in the driver's form.
    // The size check allows a SchemaDef built by hand with a shorter descending list.
    for (std::size_t c = 0; c < ix.columns.size(); ++c)
      cols += (cols.empty() ? "" : ", ") + d.indexColumnSql(ix.table, ix.columns[c]) +
              (c < ix.descending.size() && ix.descending[c] ? " DESC" : "");
    // The full definitions of the indexed columns, in index order, from which the driver decides
    // what the index should include.
    std::vector<ColumnDef> declared;
    for (const TableDef& table : schema.tables)
      if (iequals(table.name, ix.table))
        for (const std::string& name : ix.columns)
          for (const ColumnDef& c : table.columns)
            if (iequals(c.name, name)) declared.push_back(c);
    const std::string include = d.indexIncludeSql(declared);
    // CREATE INDEX IF NOT EXISTS goes by name alone and would keep an old index without the
    // include part, so that one is dropped first. By the same rule, changed key columns reach an
    // existing database only under a new index name.
    if (!include.empty() && d.indexLacks(ix.name, include)) conn.execute("DROP INDEX " + d.quoteIdent(ix.name));
    conn.execute(std::string("CREATE ") + (ix.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " +
                 d.quoteIdent(ix.name) + " ON " + d.quoteIdent(ix.table) + " (" + cols + ")" + include);
  }
  // Run in the order given, not sorted, against the version read at the start: with 3 stored,
  // migrations 3, 4 and 5 run 4 and 5. Number none above schema.version, since that is what gets
  // recorded and such a step would run again at the next start.
  for (const Migration& m : migrations)
    if (storedVersion < m.version) m.run(conn);
  // The version never goes down: a database at 7 opened with a schema at 5 keeps 7. The first
  // tests let a new database get its row even when the schema's version is 0.
  if (before.isNull() || before.isEmpty() || storedVersion < schema.version) {
    conn.execute("DELETE FROM OA_SchemaVersion");
    conn.execute("INSERT INTO OA_SchemaVersion (Version) VALUES (?)",
                 {Value(static_cast<long long>(schema.version))});
  }
  tx.commit();
}

// The setting wins. The fallback path is compiled in, so a program run where the source tree is
// absent needs the setting.
std::filesystem::path defaultSchemaDir() {
  if (auto dir = sys::folderSetting("LUMORA_SCHEMA_DIR", sys::FolderUse::Read)) return std::move(*dir);
  return std::filesystem::path(LUMORA_SOURCE_DIR) / "schema";
}

}  // namespace lumora::db
