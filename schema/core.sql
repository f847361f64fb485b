-- Accounts, positions, departments, settings and the site customisation.
-- version 1

CREATE TABLE ZQ_UserInfor (
  UserName VARCHAR(50) NOT NULL UNIQUE,
  UserPassWord VARCHAR(200),
  AccountState VARCHAR(1) DEFAULT '1',
  DepartMentID INT,
  TureName VARCHAR(50),
  Duty VARCHAR(1000),
  faceImg VARCHAR(10),
  IPAddress VARCHAR(50) DEFAULT '',
  fdForumDocCount INT DEFAULT 0
);

CREATE TABLE ZQ_DutyPower (
  ZQID IDENTITY,
  DutyName VARCHAR(50),
  DepartMentID INT,
  FunList TEXT
);

CREATE TABLE ZQ_Department (
  DepartMentID IDENTITY,
  DepartMentName VARCHAR(50),
  ParentID INT DEFAULT 0,
  OrderNumber INT DEFAULT 0
);

CREATE TABLE ZQ_System (
  FirstLogin VARCHAR(1) DEFAULT '1'
);
INSERT INTO ZQ_System (FirstLogin) VALUES ('1');

CREATE TABLE SA_SysPersonal (
  UserName VARCHAR(50) NOT NULL UNIQUE,
  RefreshTime INT,
  MaxRowPerPage INT,
  Sound VARCHAR(1),
  SysConfig VARCHAR(20),
  MenuType VARCHAR(1)
);

CREATE TABLE Usr_Init (
  IncName VARCHAR(100),
  IncURL VARCHAR(200),
  IncICON VARCHAR(200),
  TopBgImg VARCHAR(200),
  LoginImg VARCHAR(200),
  LoginBgImg VARCHAR(200),
  SysName VARCHAR(100),
  SystemModels VARCHAR(500)
);

CREATE INDEX IX_ZQ_DutyPower_Dept ON ZQ_DutyPower (DepartMentID);
CREATE INDEX IX_ZQ_Department_Parent ON ZQ_Department (ParentID);
