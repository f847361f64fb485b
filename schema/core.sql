-- Accounts, positions, departments, the document folders, per-user settings,
-- the site customisation, presence and forgotten-password requests.
-- version 2
-- (1 the first schema; 2 added look-up indexes for presence times, transfer
-- rooms and the work logs of a plan.)

-- Staff accounts, one row per account. The password is a salted hash.
CREATE TABLE ZQ_UserInfor (
  UserName VARCHAR(50) NOT NULL UNIQUE,
  UserPassWord VARCHAR(200),
  AccountState VARCHAR(1) DEFAULT '1',
  DepartMentID BIGINT,
  TureName VARCHAR(50),
  Duty TEXT,
  birthday DATETIME,
  IDCard VARCHAR(50),
  Sex VARCHAR(10),
  Telphone VARCHAR(50),
  Mobile VARCHAR(50),
  BP VARCHAR(50),
  Email VARCHAR(100),
  Address VARCHAR(255),
  SpeTech VARCHAR(255),
  ZIP VARCHAR(20),
  UserRemark TEXT,
  faceImg VARCHAR(10) DEFAULT '1',
  IPAddress VARCHAR(50) DEFAULT '',
  fdForumDocCount INT NOT NULL DEFAULT 0
);
CREATE INDEX IX_ZQ_UserInfor_Dept ON ZQ_UserInfor (DepartMentID);
CREATE INDEX IX_ZQ_UserInfor_State ON ZQ_UserInfor (AccountState);
-- The people lists page by department and account within one state.
CREATE INDEX IX_ZQ_UserInfor_DeptList ON ZQ_UserInfor (DepartMentID, UserName, AccountState);

-- Positions: each belongs to a department and carries its right codes.
CREATE TABLE ZQ_DutyPower (
  ZQID IDENTITY,
  Department BIGINT,
  DutyName VARCHAR(50),
  FunList TEXT
);
CREATE INDEX IX_ZQ_DutyPower_Dept ON ZQ_DutyPower (Department);

-- The department tree; ParentID 0 marks a top-level department.
CREATE TABLE ZQ_Department (
  DepartMentID IDENTITY,
  DepartName VARCHAR(50),
  ParentID BIGINT DEFAULT 0,
  OrderNumber INT DEFAULT 0,
  Remark TEXT
);
CREATE INDEX IX_ZQ_Department_Parent ON ZQ_Department (ParentID);

-- The one-row flag of the first-use hint on the login page.
CREATE TABLE ZQ_System (
  FirstLogin VARCHAR(1) DEFAULT '1'
);
INSERT INTO ZQ_System (FirstLogin) VALUES ('1');

-- Personal settings, one row per user, made by the menus when missing.
CREATE TABLE SA_SysPersonal (
  UserName VARCHAR(50) NOT NULL UNIQUE,
  RefreshTime INT DEFAULT 20,
  MaxRowPerPage INT DEFAULT 9,
  Sound VARCHAR(1) DEFAULT '1',
  SysConfig VARCHAR(20) DEFAULT '00000000000000000000',
  MenuType VARCHAR(1) DEFAULT '1'
);

-- Site customisation, one row added by its save page; empty values fall
-- back to the built-in defaults.
CREATE TABLE Usr_Init (
  IncName VARCHAR(255),
  IncURL VARCHAR(255),
  IncICON VARCHAR(255),
  TopBgImg VARCHAR(255),
  LoginImg VARCHAR(255),
  LoginBgImg VARCHAR(255),
  SysName VARCHAR(255),
  SystemModels VARCHAR(500)
);

-- Document library folders; ParentID 0 marks a top-level folder.
CREATE TABLE ZQ_Catalog (
  ZQID IDENTITY,
  CatName VARCHAR(50),
  ParentID BIGINT DEFAULT 0,
  OrderNumber INT DEFAULT 0,
  Remark TEXT,
  CreateDate DATETIME DEFAULT NOW,
  UpdateDate DATETIME
);
CREATE INDEX IX_ZQ_Catalog_Parent ON ZQ_Catalog (ParentID);

-- Presence: one row per user seen online, stamped by the polling pages.
CREATE TABLE ZQ_PersonOnLine (
  UserName VARCHAR(50) NOT NULL UNIQUE,
  LineTime DATETIME,
  MeetingTime DATETIME
);
CREATE INDEX IX_ZQ_PersonOnLine_Line ON ZQ_PersonOnLine (LineTime);

-- The staff applications (self-registrations) by client network, in
-- universal time, for the bound of a period; rows older than the period
-- are swept.
CREATE TABLE OA_StaffRegistration (
  RegistrationID IDENTITY,
  Network VARCHAR(64),
  UserName VARCHAR(50),
  RegisteredAt DATETIME
);
CREATE INDEX IX_OA_StaffRegistration_Network ON OA_StaffRegistration (Network, RegisteredAt);
CREATE INDEX IX_OA_StaffRegistration_Time ON OA_StaffRegistration (RegisteredAt);

-- Open forgotten-password requests.
CREATE TABLE ZQ_LosePassword (
  ZQID IDENTITY,
  UserName VARCHAR(50),
  UserPassWord VARCHAR(200),
  Remark TEXT,
  SourceFrom VARCHAR(1)
);
CREATE INDEX IX_ZQ_LosePassword_User ON ZQ_LosePassword (UserName);
