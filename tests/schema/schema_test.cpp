// The fixed schema of schema/*.sql applied to a fresh SQLite database: every
// table and column the pages rely on, the first rows, the defaults that no
// insert names, keys that are never handed out twice, and a second start
// that changes nothing.
#include "platform/db/db.h"
#include "platform/db/schema.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace lumora::db {
namespace {

// One table with the columns it must have. The check runs one way: a listed column absent from the
// database fails, while an extra column in the database goes unnoticed, so the lists need not be
// complete. Column order here carries no meaning, because lookups go by name.
struct TableColumns {
  std::string table;
  std::vector<std::string> columns;
};

// The tables and columns that pages, the monitor and the deletes read or
// write; a column dropped or misspelt in the schema fails here.
const std::vector<TableColumns> kExpected = {
    {"AssetAssignment",
     {"AssetID", "OwnerType", "OwnerValue"}},
    {"Assets",
     {"OAID", "TagTitle", "Name", "AssetNotes"}},
    {"Book_BorrowInfor",
     {"BOID", "BookID", "Stag", "SUser", "SDate", "SNumber", "SContent", "HUser", "HDate",
      "HContent", "JUser", "JDate", "JNumber", "JContent", "GUser", "GDate", "GNumber",
      "GContent", "IsStatus"}},
    {"Book_Dictionary",
     {"BOID", "TypeName", "OrderNumber"}},
    {"Book_List",
     {"BOID", "TypeID", "BookName", "BookCode", "PubName", "VerCode", "VerNumber", "Author",
      "Status", "Content", "Number", "LendNumber", "RegDate"}},
    {"car_Dictionary",
     {"OAID", "TypeName"}},
    {"CS_Material",
     {"CS_Number", "FirstClassID", "SecondClassID", "CSName", "CSStandard", "CSModel", "Unit",
      "MoneyUnit", "MiniNumber", "MaxNumber"}},
    {"CS_MaterialFirstClass",
     {"FirstClassID", "CSName"}},
    {"CS_MaterialRoom",
     {"CSID", "StoreRoom", "HandleMan"}},
    {"CS_MaterialSecondClass",
     {"SecondClassID", "CSName", "FirstClassID"}},
    {"CS_MaterialVar",
     {"CSID", "CS_Number", "OrderCode", "OutOrIn", "CSDate", "StoreRoom", "DestRoom",
      "Number", "Price", "CostPrice", "TotalMoney", "SpareNumber", "SpareMoney", "OutReason",
      "HandleMan", "MaterialMan", "FinanceMan", "destman", "HSDate", "CSDateKey", "CheckSeq"}},
    {"CS_NamedCounter",
     {"CounterName", "LastNumber"}},
    {"HR_Dictionary",
     {"HRID", "ZDType", "TypeName", "OrderNumber"}},
    {"HR_QianMing",
     {"UserName", "qianmingImg"}},
    {"HR_UserPhoto",
     {"UserName", "photoImg"}},
    {"HR_UserResume",
     {"UserName", "isMarried", "JiGuan", "MinZu", "ZZMM", "ZhiCheng", "UserEducation",
      "UserPractice", "SWorkDate", "DocDate", "ContactSDate", "ContactEDate", "DanBaoDate",
      "BaoMiDate", "ComeDate"}},
    {"OA_ApplyType",
     {"OAID", "TypeName"}},
    {"OA_Car",
     {"OAID", "CodeNumber", "CarName", "CarType", "CarStatus", "TRCode", "Gcode", "ShiftCode",
      "AllowMen", "FrontMen", "Weight", "AllowWeight", "FZUnit", "FZDate", "RzDate",
      "UseDate", "UseOil", "CarFee", "OwnerName", "OwnerAddress", "Remark", "CarPicture"}},
    {"OA_Car_Apply",
     {"OAID", "UserName", "WorkStag", "SDate", "EDate", "ApplyReason", "RouteLine", "Persons",
      "ApplyDate", "Remark", "CarID", "SDateKey", "EDateKey"}},
    {"OA_CardClass",
     {"OAID", "UserName", "ClassName", "OrderNumber"}},
    {"OA_ChatDetail",
     {"OAID", "LstDatetime"}},
    {"OA_ChatRoom",
     {"OAID", "Name", "PassWord", "Subject", "UserName", "persons"}},
    {"OA_CheckProcess",
     {"CurrentUsrID", "UsrID", "CurrentStag", "Checker", "ContinueNext", "ISAgree", "OAIdea",
      "OADate"}},
    {"OA_CheckProSet",
     {"OAID", "ApplyType", "ProcessName", "Remark", "CurrentUsrID"}},
    {"OA_Dictionary",
     {"OAID", "ZDType", "TypeName", "OrderNumber"}},
    {"OA_DocAttachments",
     {"DOCID", "SerialNumber", "FileName", "FileTitle"}},
    {"OA_Document",
     {"OAID", "CatNumber", "DocSubject", "DocNumber", "DocContent", "DocSource", "UserName",
      "LookedUser", "DocDate", "UpdateDate"}},
    {"OA_EmailQianMing",
     {"OAID", "UserName", "QMTitle", "QMContent"}},
    {"OA_FileMove",
     {"MoveID", "TempName", "StoredName"}},
    {"OA_FormWaiting",
     {"CurrentUsrID", "WorkStag", "Waiting"}},
    {"OA_ForumDetail",
     {"fdid", "fdTypeNo", "fdparent", "fdthread", "fdreplylevel", "fdhittime", "fddate",
      "UserName", "fdsubject", "fdsize", "fdface", "fddetail", "fdIsEmail", "fdReplyCount",
      "fdIsSign"}},
    {"OA_forumtype",
     {"fdTypeNo", "ParentID", "fdforumname", "fdforumdescribe", "fdbanzhu", "OrderNumber"}},
    {"OA_ForumTypeParent",
     {"ClassID", "class", "OrderNumber"}},
    {"OA_Infor_Article",
     {"ArticleID", "ClassID", "SubClassID", "title", "content", "author", "writefrom",
      "UserName", "UpdateTime", "IsAllways", "IsImg", "ImgFile", "hits"}},
    {"OA_Infor_Attachments",
     {"InforID", "SerialNumber", "FileName", "FileTitle"}},
    {"OA_Infor_Class",
     {"ClassID", "Class", "OrderNumber"}},
    {"OA_Infor_SubClass",
     {"SubClassID", "ClassID", "SubClass", "OrderNumber"}},
    {"OA_MeetingFeedback",
     {"MeetingID", "Username", "IsAgree", "FeedDis"}},
    {"OA_MeetingReg",
     {"OAID", "Title", "MeetingDis", "RegMan", "ImpDegree", "RegTime", "SYear", "SMonth",
      "SDay", "SHour", "SMinute", "EYear", "EMonth", "EDay", "EHour", "EMinute", "ZhuChiRen",
      "ShuJiYuan", "CanYuRen", "InOrOut", "Address", "HeaderTitle", "HeaderContent",
      "SearchScope"}},
    {"OA_MeetingParticipant",
     {"MeetingID", "Account", "EndDay", "EndMinute", "Attends"}},
    {"OA_MeetingRegAttachments",
     {"MeetingID", "Type", "SerialNumber", "FileName", "FileTitle"}},
    {"OA_MeetingRoom_Apply",
     {"OAID", "UserName", "WorkStag", "Sdate", "Edate", "MeetingRoomID", "ApplyReason",
      "ApplyDate", "Remark", "SDateKey", "EDateKey"}},
    {"OA_MeetingRoom_Infor",
     {"OAID", "Name", "Address", "Contain", "Assets", "Remark"}},
    {"OA_NotePad",
     {"OAID", "UserName", "FileName", "Content", "CreateDate", "UpdateDate"}},
    {"OA_Picture",
     {"SourceID", "Source", "PictureName"}},
    {"OA_PictureFile",
     {"SourceID", "Source", "PictureName", "Shown"}},
    {"OA_PictureUpload",
     {"UploadID", "PictureName", "UploaderKind", "Uploader", "UnlistedSince"}},
    {"OA_PortalRegistration",
     {"RegistrationID", "Network", "UserName", "RegisteredAt"}},
    {"OA_PortalStore",
     {"StoreID", "Customer", "Network", "StoredAt", "Files", "Bytes"}},
    {"OA_ProAttachments",
     {"ProID", "type", "SerialNumber", "FileName", "FileTitle"}},
    {"OA_ProcessNode",
     {"CheckProcessID", "NodeNumber", "NodeName", "AgreeNode", "NotAgreeNode",
      "EnterCondition", "EnterConditionDis", "AuthorDuty", "ProcessType", "AgreeFinished",
      "DisAgreeFinished"}},
    {"OA_ProcessNodeSeq",
     {"CheckProcessID", "LastNumber"}},
    {"OA_QQGroup",
     {"OAID", "UserName", "GroupName", "OrderNumber"}},
    {"OA_QQGroupUser",
     {"GroupID", "UserName"}},
    {"OA_RemberDay",
     {"OAID", "Username", "RecordType", "DayType", "MonthDay", "FeastName"}},
    {"OA_SharedValue",
     {"ValueName", "ValueText", "Revision", "ChangeTime", "FadeTime"}},
    {"OA_StaffRegistration",
     {"RegistrationID", "Network", "UserName", "RegisteredAt"}},
    {"OA_StoreMark",
     {"StoreID", "RefreshTime", "RefreshUtc", "StorePlace", "MarkedIn"}},
    {"OA_ShortMsg",
     {"OAID", "Sender", "Receiver", "MsgContent", "SendDate", "IsLooked", "ISDelete"}},
    {"OA_WebLink",
     {"OAID", "Username", "RecordType", "LinkTitle", "LinkURL", "imgURL", "DestWindow",
      "IsFull"}},
    {"OA_Work_Plan",
     {"ZQID", "ParentID", "Name", "TypeID", "Content", "SDate", "EDate", "Fdate",
      "NumberTime", "UserList", "Sponsor", "IsCheck", "Ousername", "ODate", "DDate"}},
    {"OA_Work_PlanUser", {"PlanID", "UserName"}},
    {"OA_WorkLog",
     {"OAID", "UserName", "LogDate", "ProID", "STime", "ETime", "Content", "FileName",
      "FileTitle"}},
    {"OA_WorkLog_Config",
     {"DaysEdit"}},
    {"OA_WorkPlan_Report",
     {"ZQID", "CatNumber", "ProSubject", "ProContent", "ProDate", "ProNumber", "NumberTime",
      "UserName"}},
    {"OA_XingWenAttach",
     {"OAID", "XingWenID", "SendOrAccept", "SerialNumber", "FileName", "FileTitle", "Module"}},
    {"OD_Accept",
     {"ODID", "ODNumber", "ODSubject", "ODContent", "Acceptor", "CurrentStag", "ContinueNext",
      "ODIdea", "ImpDegree", "ODDate"}},
    {"OD_FileModel",
     {"ODID", "ModelName", "OrderNumber", "Remark"}},
    {"OD_FileModelDetail",
     {"ODID", "ModelID", "WorkStag", "UserList", "IsInsert", "ContinueType", "OrderNumber"}},
    {"OD_GongWenModel",
     {"OAID", "Title", "Content"}},
    {"OD_Manage",
     {"ODID", "ODNumber", "ODSubject", "ODContent", "Author", "ImpDegree", "CurrentStag",
      "ODDate", "IsDocument"}},
    {"OD_Sequence",
     {"ODID", "ODNumber", "WorkStag", "UserList", "IsInsert", "ContinueType", "OrderNumber"}},
    {"OD_System",
     {"ODStyle"}},
    {"OD_WorkStag",
     {"ODID", "StagName", "OrderNumber", "Remark"}},
    {"QA_Accept",
     {"QAID", "QANumber", "Acceptor", "CurrentStag", "ContinueNext", "ODSubject", "ODContent",
      "QAIDea", "ImpDegree", "ODDate"}},
    {"QA_DocAttachments",
     {"DOCID", "SerialNumber", "FileName", "FileTitle"}},
    {"QA_FileModel",
     {"QAID", "ModelName", "OrderNumber", "IsDefault", "Remark"}},
    {"QA_FileModelDetail",
     {"QAID", "ModelID", "WorkStag", "UserList", "IsInsert", "ContinueType", "OrderNumber"}},
    {"QA_Knowledge",
     {"QAID", "QANumber", "ReqTypeID", "ODSubject", "ODContent", "UserName", "ODDate"}},
    {"QA_Manage",
     {"QAID", "QANumber", "UserName", "ReqTypeID", "ODSubject", "ODContent", "Author",
      "ImpDegree", "CurrentStag", "ODDate", "IsDocument"}},
    {"QA_PointHandler",
     {"PointID", "Account"}},
    {"QA_Sequence",
     {"QAID", "QANumber", "WorkStag", "UserList", "IsInsert", "ContinueType", "OrderNumber"}},
    {"QA_WorkStag",
     {"QAID", "StagName", "OrderNumber", "Remark"}},
    {"SA_Email",
     {"OAID", "Username", "DisName", "EmailAddress", "SenderName", "EUsername", "EPassword",
      "POPIP", "PopPort", "SMTPIP", "SMTPPort", "IsBaoLiu", "IsDefault"}},
    {"SA_SysPersonal",
     {"UserName", "RefreshTime", "MaxRowPerPage", "Sound", "SysConfig", "MenuType"}},
    {"Usr_Fields",
     {"UsrID", "TableName", "zdmc", "XSMC", "DisSize", "zdlx", "plsx", "LBZSFXS", "CXZSFXS",
      "CXJGXS", "SFZH", "bnwk", "yxdx", "xdcd", "zdcd", "zdqsz", "bhrq", "bhsj", "photowidth",
      "photoheight", "xdtp", "cszly"}},
    {"Usr_Init",
     {"IncName", "IncURL", "IncICON", "TopBgImg", "LoginImg", "LoginBgImg", "SysName",
      "SystemModels"}},
    {"Usr_Panorama",
     {"PictureName", "Uploader"}},
    {"Usr_Table",
     {"UsrID", "Name", "TableType"}},
    {"ZQ_AddressList",
     {"ZQID", "UserName", "CardClass", "Name", "Sex", "Birthday", "Telphone", "Mobile", "BP",
      "Email", "Address", "ZIP", "Remark"}},
    {"ZQ_Calendar",
     {"ZQID", "UserName", "Subject", "Message", "Year", "Month", "Day", "Hour", "Minute",
      "EYear", "EMonth", "EDay", "EHour", "EMinute", "AwareTime", "AwareUnit", "AwareAgain",
      "IsPublic", "UserLists", "DateAdded"}},
    {"ZQ_CalendarAware",
     {"ZQID", "UserName"}},
    {"ZQ_CalendarShare",
     {"ZQID", "UserName"}},
    {"ZQ_Catalog",
     {"ZQID", "CatName", "ParentID", "OrderNumber", "Remark", "CreateDate", "UpdateDate"}},
    {"ZQ_Customer",
     {"UserName", "TureName", "UserPassWord", "EmailAddress", "AccountState"}},
    {"ZQ_Department",
     {"DepartMentID", "DepartName", "ParentID", "OrderNumber", "Remark"}},
    {"ZQ_DutyPower",
     {"ZQID", "Department", "DutyName", "FunList"}},
    {"ZQ_Email",
     {"ZQID", "EmailSubject", "EmailContent", "EmailFrom", "EmailFromName", "EmailTo",
      "EmailToDis", "EmailCC", "ImpDegree", "EmailStatus", "EmailDate", "EmailSource",
      "EOAID", "MSGID"}},
    {"ZQ_EmailAttachments",
     {"EmailID", "SerialNumber", "FileName", "FileTitle"}},
    {"ZQ_EmailModel",
     {"ZQID", "UserName", "Title", "Subject", "Content"}},
    {"ZQ_EmailRecipient",
     {"RecipientID", "EmailID", "Account", "IsRead", "IsReplied", "IsDeleted", "Listed"}},
    {"ZQ_LosePassword",
     {"ZQID", "UserName", "UserPassWord", "Remark", "SourceFrom"}},
    {"ZQ_PersonOnLine",
     {"UserName", "LineTime", "MeetingTime"}},
    {"ZQ_ReqType",
     {"ReqTypeID", "ReqTypeName", "ParentID", "OrderNumber", "Remark"}},
    {"ZQ_System",
     {"FirstLogin"}},
    {"ZQ_UserInfor",
     {"UserName", "UserPassWord", "AccountState", "DepartMentID", "TureName", "Duty",
      "birthday", "IDCard", "Sex", "Telphone", "Mobile", "BP", "Email", "Address", "SpeTech",
      "ZIP", "UserRemark", "faceImg", "IPAddress", "fdForumDocCount"}},
    {"ZQ_Video",
     {"ZQID", "VideoName", "FromURL", "MediaType", "BoFangType", "OrderNumber"}},
    {"ZQ_Zip",
     {"ZQID", "Province", "City", "Zip", "ZoneNumber"}},
};

// Takes its argument by value, so the caller's string stays as it was. The lambda takes an
// unsigned char because std::tolower is undefined for negative values, which the bytes of UTF-8
// text become where plain char is signed.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Compares without regard to case, as SQLite does for column names: "OAID" in the list matches a
// column created as "oaid". A linear search is enough for lists of this length.
bool hasColumn(const std::vector<std::string>& columns, const std::string& name) {
  return std::any_of(columns.begin(), columns.end(),
                     [&](const std::string& c) { return lower(c) == lower(name); });
}

// GoogleTest builds a new fixture object for each test, so every test starts from its own folder,
// its own database and a schema already applied. Rows that one test inserts can't reach another.
class Schema : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process number and test name together keep runs apart: process 4711 running
    // ShipsItsFirstRows works in lumora_schema_4711_ShipsItsFirstRows. Tests run in parallel
    // processes therefore don't share a database.
    folder_ = std::filesystem::temp_directory_path() /
              ("lumora_schema_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run with the same process number may have left behind. remove_all
    // accepts a path that doesn't exist, which is the usual case here.
    std::filesystem::remove_all(folder_);
    // The clock is fixed before the schema is applied and before any insert, so a column that
    // defaults to the current time holds exactly 2024-03-07 09:05:00 and can be compared as text.
    setDatabaseClock([] { return Date{2024, 3, 7, 9, 5, 0}; });
    schema_ = loadSchema(defaultSchemaDir());
    conn_ = open();
    applySchema(*conn_, schema_);
  }
  void TearDown() override {
    // The connection is closed before its folder is removed, since an open database file can't be
    // deleted on every platform and could otherwise be written to after the removal.
    conn_.reset();
    // The clock is set through a free function and not on the connection, so dropping the
    // connection doesn't undo it. The empty function takes the fixed time away before the next
    // test.
    setDatabaseClock({});
    std::filesystem::remove_all(folder_);
  }

  // Builds the same connection string on each call, so a second call reaches the same database as
  // long as folder_ is left in place. Tests use this to play a second start, or, after removing
  // the folder, to begin with an empty database. The caller owns the connection returned.
  std::unique_ptr<Connection> open() {
    return defaultFactory()->open("driver={sqlite};server=" + folder_.string() +
                                  ";database=SchemaTest;uid=;pwd=");
  }
  // The table name is joined into the SQL unquoted, so pass only names written in this file or
  // taken from the schema. It reads through conn_, even in a test that holds a second connection.
  long long count(const std::string& table) {
    return conn_->scalar("SELECT COUNT(*) FROM " + table).toInt64();
  }

  std::filesystem::path folder_;
  // The current schema as loaded from its files. Tests read from it and copy parts of it but leave
  // it unchanged, so it stays the yardstick for what a migrated database must contain.
  SchemaDef schema_;
  // Some tests reset this and open it anew on an emptied folder. Every such step goes in the order
  // close, remove, open.
  std::unique_ptr<Connection> conn_;
};

TEST_F(Schema, EveryTableAndColumnExists) {
  for (const auto& t : kExpected) {
    SCOPED_TRACE(t.table);
    // A missing table ends the test at once, because its column checks would only repeat the same
    // failure. Missing columns use EXPECT instead, so one run reports all those of a table.
    ASSERT_TRUE(conn_->tableExists(t.table));
    const auto columns = conn_->columnsOf(t.table);
    for (const auto& c : t.columns) EXPECT_TRUE(hasColumn(columns, c)) << c;
  }
  // Closes the gap the loop leaves open: the loop notices a table missing from the database, this
  // one notices a table added to the schema without an entry in kExpected. Adding a table means
  // extending both.
  EXPECT_EQ(schema_.tables.size(), kExpected.size());
  // Written out as a number on purpose to be changed by hand: raising the schema's version fails
  // here until this line follows.
  EXPECT_EQ(schema_.version, 30);
}

TEST_F(Schema, ShipsItsFirstRows) {
  EXPECT_EQ(count("ZQ_System"), 1);
  EXPECT_EQ(conn_->scalar("SELECT FirstLogin FROM ZQ_System").toText(), "1");
  // Only asks that some rows are there, so the shipped car types can be extended or reworded
  // without touching this test.
  EXPECT_GT(count("car_Dictionary"), 0);
  // The sa account comes from the installation, with its password setting.
  EXPECT_EQ(count("ZQ_UserInfor"), 0);
}

TEST_F(Schema, SecondStartChangesNothing) {
  // A row of the installation's own, not one the schema ships. The second start must neither
  // remove it nor double it.
  conn_->execute("INSERT INTO ZQ_Department (DepartName) VALUES ('总部')");
  // Taken before the second start, because the number of shipped rows isn't fixed here. Inserting
  // them again would make the later count larger than this one.
  const long long carTypes = count("car_Dictionary");
  std::vector<std::vector<std::string>> before;
  for (const auto& t : kExpected) before.push_back(conn_->columnsOf(t.table));

  // The first connection stays open meanwhile, so the schema is applied the second time to a
  // database already in use. The row counts below are read through the first connection, the
  // columns through the second.
  auto again = open();
  applySchema(*again, loadSchema(defaultSchemaDir()));

  EXPECT_EQ(count("ZQ_System"), 1);
  EXPECT_EQ(count("car_Dictionary"), carTypes);
  EXPECT_EQ(count("ZQ_Department"), 1);
  // before was filled in the order of kExpected, so index i names the same table in both.
  // Comparing whole vectors is stricter than hasColumn: names, their spelling, their number and
  // their order must all be unchanged.
  for (std::size_t i = 0; i < kExpected.size(); ++i)
    EXPECT_EQ(again->columnsOf(kExpected[i].table), before[i]) << kExpected[i].table;
}

// A deleted key is never handed out again: right codes, position lists and
// stored links embed keys, so a reused one would grant or point wrongly.
TEST_F(Schema, IdentityKeysAreNeverReused) {
  // Counts the tables actually tested. Without it, a change that left no column recognised as
  // Identity would skip every table and the test would pass having checked nothing.
  int checked = 0;
  for (const auto& t : schema_.tables) {
    const auto key = std::find_if(t.columns.begin(), t.columns.end(), [](const ColumnDef& c) {
      return c.type == ColumnType::Identity;
    });
    // Tables keyed by something else, such as a user name, have no generated key and are passed
    // over.
    if (key == t.columns.end()) continue;
    SCOPED_TRACE(t.name);
    conn_->execute("DELETE FROM " + t.name);
    // DEFAULT VALUES names no column, so one statement serves all tables. It also means that every
    // table with an identity column must accept a row made of defaults alone; a required column
    // without a default fails here.
    conn_->execute("INSERT INTO " + t.name + " DEFAULT VALUES");
    const long long first = conn_->lastInsertId(t.name).toInt64();
    // Emptying the table is the point of the test. A plain SQLite row id continues from the
    // highest one present, so with key 1 deleted it would hand out 1 again; a key that remembers
    // its past gives 2 or more.
    conn_->execute("DELETE FROM " + t.name);
    conn_->execute("INSERT INTO " + t.name + " DEFAULT VALUES");
    EXPECT_GT(conn_->lastInsertId(t.name).toInt64(), first);
    ++checked;
  }
  // At least 61 tables must have been through the loop. Removing identity tables from the schema
  // can bring the count down to this limit.
  EXPECT_GT(checked, 60);
}

// One insert and the value it must leave behind. Several selects add 1 or join columns with ||
// because NULL makes the whole result NULL in SQL: fdForumDocCount + 1 gives "1" only if the
// default is a real 0, and would give no number if the column were left empty.
struct DefaultCase {
  std::string insert;  // names none of the columns checked
  std::string select;  // one value
  std::string expected;
};

// Columns that no insert names and that pages read or add to.
TEST_F(Schema, DefaultsThePagesRelyOn) {
  // The cases share one database and run in this order. The faceImg case has no insert and reads
  // the row 'li' made by the case before it. The first SA_SysPersonal select has no WHERE and
  // relies on 'li' being the only row, so it must stay ahead of the case that adds 'wang', which
  // filters by name.
  const std::vector<DefaultCase> cases = {
      {"INSERT INTO ZQ_UserInfor (UserName) VALUES ('li')",
       "SELECT fdForumDocCount + 1 FROM ZQ_UserInfor", "1"},
      {"", "SELECT faceImg FROM ZQ_UserInfor", "1"},
      {"INSERT INTO ZQ_Department (DepartName) VALUES ('d')",
       "SELECT ParentID FROM ZQ_Department", "0"},
      {"INSERT INTO ZQ_Catalog (CatName) VALUES ('c')", "SELECT CreateDate FROM ZQ_Catalog",
       "2024-03-07 09:05:00"},
      {"INSERT INTO SA_SysPersonal (UserName, MenuType) VALUES ('li', '0')",
       "SELECT RefreshTime || '/' || MaxRowPerPage || '/' || Sound || '/' || SysConfig"
       " FROM SA_SysPersonal",
       "20/9/1/00000000000000000000"},
      {"INSERT INTO SA_SysPersonal (UserName) VALUES ('wang')",
       "SELECT MenuType FROM SA_SysPersonal WHERE UserName = 'wang'", "1"},
      {"INSERT INTO OA_CheckProcess (UsrID) VALUES (3)", "SELECT OADate FROM OA_CheckProcess",
       "2024-03-07 09:05:00"},
      {"INSERT INTO OA_CheckProSet (ProcessName) VALUES ('p')",
       "SELECT CurrentUsrID FROM OA_CheckProSet", "0"},
      {"INSERT INTO ZQ_Calendar (Subject) VALUES ('s')", "SELECT AwareAgain FROM ZQ_Calendar",
       "1"},
      {"INSERT INTO OA_ForumDetail (fdsubject) VALUES ('t')",
       "SELECT fdReplyCount + 1 FROM OA_ForumDetail", "1"},
      {"INSERT INTO OA_Work_Plan (Name) VALUES ('n')",
       "SELECT IsCheck || '/' || ParentID FROM OA_Work_Plan", "0/0"},
      {"INSERT INTO OD_Manage (ODNumber) VALUES ('1')",
       "SELECT COUNT(*) FROM OD_Manage WHERE IsDocument IS NOT NULL AND IsDocument <> '1'", "1"},
      {"INSERT INTO OA_ShortMsg (Sender) VALUES ('li')",
       "SELECT COUNT(*) FROM OA_ShortMsg WHERE ISDelete NOT IN ('1', '2')", "1"},
      {"INSERT INTO OA_Infor_Article (title) VALUES ('t')",
       "SELECT hits + 1 FROM OA_Infor_Article", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.select);
    if (!c.insert.empty()) conn_->execute(c.insert);
    const Value v = conn_->scalar(c.select);
    // A date is turned into ISO text so that it can be compared with the expected string; the
    // other kinds are compared by their own text, so a number 0 and a text '0' both match "0".
    const std::string shown = v.kind() == Value::Kind::Date ? v.toDate().iso() : v.toText();
    EXPECT_EQ(shown, c.expected);
  }
}

// Lists index names in lower case, to be searched with names folded the same way. sqlite_master
// also holds the indexes SQLite makes itself for unique constraints, so the result can be longer
// than the schema's list and suits only a search, not a comparison of sizes.
std::vector<std::string> indexesOf(Connection& c) {
  std::vector<std::string> out;
  for (const auto& row : c.query("SELECT name FROM sqlite_master WHERE type = 'index'"))
    out.push_back(lower(row["name"].toText()));
  return out;
}

// A database made by the first schema is brought forward on start: rows
// and keys kept, the new indexes made, the version recorded. The fixture
// keeps the first version's account and work-plan files as committed; the
// tables it leaves out arrive with the migration, as a new module's would.
TEST_F(Schema, BringsTheFirstVersionForward) {
  // SetUp has already applied the current schema, which would leave nothing to bring forward. The
  // database is closed, deleted and opened again empty before the first version goes in.
  conn_.reset();
  std::filesystem::remove_all(folder_);
  conn_ = open();
  const SchemaDef first = loadSchema(LUMORA_SCHEMA_V1_DIR);
  // Stops the test if the kept files no longer describe version 1, since the steps below would
  // then prove nothing about an upgrade from it.
  ASSERT_EQ(first.version, 1);
  applySchema(*conn_, first);
  EXPECT_EQ(conn_->scalar("SELECT Version FROM OA_SchemaVersion").toInt64(), 1);
  conn_->execute("INSERT INTO ZQ_Department (DepartName) VALUES ('总部')");
  // DepartMentID 1 is the key the department inserted just above receives, being the first row of
  // a new table. The Chinese name also shows that text outside ASCII comes through the migration
  // intact.
  conn_->execute("INSERT INTO ZQ_UserInfor (UserName, TureName, DepartMentID) VALUES ('li', '李', 1)");
  // Inserted only to use up key 1 and then deleted. The table is empty when the migration runs, so
  // the last key handed out can be known only from the counter, not from the rows.
  conn_->execute("INSERT INTO OA_WorkLog (UserName, LogDate, ProID) VALUES ('li', '20240307', 4)");
  conn_->execute("DELETE FROM OA_WorkLog");

  applySchema(*conn_, schema_);

  EXPECT_EQ(conn_->scalar("SELECT Version FROM OA_SchemaVersion").toInt64(), schema_.version);
  // The version is replaced in place: still one row after the upgrade, not one for each version
  // applied.
  EXPECT_EQ(count("OA_SchemaVersion"), 1);
  EXPECT_EQ(conn_->scalar("SELECT TureName FROM ZQ_UserInfor WHERE UserName = 'li'").toText(),
            "李");
  // The first version's start and the upgrade both go through applySchema, and the shipped row
  // must not be added by each.
  EXPECT_EQ(count("ZQ_System"), 1);
  for (const auto& t : kExpected) {
    const auto columns = conn_->columnsOf(t.table);
    // No trace is set in this loop, so the message carries the table's name along with the
    // column's.
    for (const auto& c : t.columns) EXPECT_TRUE(hasColumn(columns, c)) << t.table << "." << c;
  }
  const auto indexes = indexesOf(*conn_);
  for (const auto& ix : schema_.indexes)
    EXPECT_NE(std::find(indexes.begin(), indexes.end(), lower(ix.name)), indexes.end()) << ix.name;
  conn_->execute("INSERT INTO OA_WorkLog (UserName, LogDate) VALUES ('li', '20240308')");
  // Key 1 was spent before the migration, so 2 shows that the counter was carried over. A table
  // rebuilt without it would start again and give 1.
  EXPECT_EQ(conn_->lastInsertId("OA_WorkLog").toInt64(), 2);
}

// One column to take out of a table and put back by migration. The insert runs while the column is
// missing, so it must not name it, and the value expected can come only from the migration.
struct NewColumnCase {
  std::string table;
  std::string column;    // missing from the older database
  std::string insert;    // the older row
  std::string expected;  // the column's value in that row once brought forward
};

// A column that an older database lacks arrives with its default in the
// rows that were there, where pages rely on the default.
TEST_F(Schema, OlderRowsGetNewColumnsWithTheirDefaults) {
  const std::vector<NewColumnCase> cases = {
      {"ZQ_UserInfor", "fdForumDocCount", "INSERT INTO ZQ_UserInfor (UserName) VALUES ('li')", "0"},
      {"ZQ_UserInfor", "faceImg", "INSERT INTO ZQ_UserInfor (UserName) VALUES ('li')", "1"},
      {"ZQ_Catalog", "CreateDate", "INSERT INTO ZQ_Catalog (CatName) VALUES ('c')",
       "2024-03-07 09:05:00"},
      {"OA_ForumDetail", "fdReplyCount", "INSERT INTO OA_ForumDetail (fdsubject) VALUES ('t')", "0"},
      {"ZQ_Calendar", "AwareAgain", "INSERT INTO ZQ_Calendar (Subject) VALUES ('s')", "1"},
      {"SA_SysPersonal", "SysConfig", "INSERT INTO SA_SysPersonal (UserName) VALUES ('li')",
       "00000000000000000000"},
      {"OA_ShortMsg", "ISDelete", "INSERT INTO OA_ShortMsg (Sender) VALUES ('li')", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table + "." + c.column);
    // Unlike the cases of DefaultsThePagesRelyOn, each of these starts from an empty database. Two
    // of them use the same table and the same account name, and would collide otherwise.
    conn_.reset();
    std::filesystem::remove_all(folder_);
    conn_ = open();
    // The table alone, as the current schema has it and as an older one
    // without the column.
    SchemaDef current;
    current.version = schema_.version;
    for (const auto& t : schema_.tables)
      if (iequals(t.name, c.table)) current.tables.push_back(t);
    for (const auto& ix : schema_.indexes)
      if (iequals(ix.table, c.table)) current.indexes.push_back(ix);
    // The index [0] below needs exactly one table. A name in the cases that matches nothing in the
    // schema stops here, before that access.
    ASSERT_EQ(current.tables.size(), 1u);
    // A full copy, so taking the column and the indexes out of older leaves current whole for the
    // second applySchema.
    SchemaDef older = current;
    // Lower than the current version, so the second applySchema meets a database that is behind
    // and has something to bring forward.
    older.version = 1;
    // An index may cover the column about to be removed, and SQLite can't create an index on a
    // column the table lacks. The indexes come with the upgrade instead.
    older.indexes.clear();
    std::erase_if(older.tables[0].columns,
                  [&](const ColumnDef& d) { return iequals(d.name, c.column); });
    applySchema(*conn_, older);
    // Confirms that the column really is absent first. If it were still there, the insert would
    // fill in its default and the test would pass without any migration.
    ASSERT_FALSE(hasColumn(conn_->columnsOf(c.table), c.column));
    conn_->execute(c.insert);

    applySchema(*conn_, current);
    const Value v = conn_->scalar("SELECT " + c.column + " FROM " + c.table);
    // In the CreateDate case the old row has no time of its own, so it receives the fixed clock's
    // time at the upgrade, shown as ISO text.
    EXPECT_EQ(v.kind() == Value::Kind::Date ? v.toDate().iso() : v.toText(), c.expected);
    // The select above has no WHERE, so a single row ensures that the value read belongs to the
    // older row. It also shows that the migration neither lost nor doubled it.
    EXPECT_EQ(count(c.table), 1);
  }
}

// Account names are unique by the database's own comparison: case-blind
// and blind to trailing blanks.
TEST_F(Schema, AccountNamesAreUniqueIgnoringCaseAndTrailingBlanks) {
  conn_->execute("INSERT INTO ZQ_UserInfor (UserName) VALUES ('Alice')");
  // 'alice ' differs from 'Alice' both in case and by a trailing blank. A comparison that ignored
  // only one of the two would take them for different names and let the insert through.
  EXPECT_THROW(conn_->execute("INSERT INTO ZQ_UserInfor (UserName) VALUES ('alice ')"), DbError);
  // The refused insert leaves no row behind, and the first account is still there.
  EXPECT_EQ(count("ZQ_UserInfor"), 1);
}

}  // namespace
}  // namespace lumora::db
