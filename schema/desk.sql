-- Personal desk tools: schedule, business cards, notepad, remembrance days,
-- web links, the postcode directory, the shared dictionary and the user
-- groups of the tools pane.
-- version 5
-- (5 added the share rows of the schedule, filled from the stored lists.)

-- Schedule events; start and end are kept as separate numbers.
CREATE TABLE ZQ_Calendar (
  ZQID IDENTITY,
  UserName VARCHAR(50),
  Subject VARCHAR(255),
  Message TEXT,
  Year INT,
  Month INT,
  Day INT,
  Hour INT,
  Minute INT,
  EYear INT,
  EMonth INT,
  EDay INT,
  EHour INT,
  EMinute INT,
  AwareTime FLOAT,
  AwareUnit VARCHAR(1),
  AwareAgain VARCHAR(1) DEFAULT '1',
  IsPublic VARCHAR(1),
  UserLists TEXT,
  DateAdded DATETIME
);
CREATE INDEX IX_ZQ_Calendar_User ON ZQ_Calendar (UserName);
CREATE INDEX IX_ZQ_Calendar_Start ON ZQ_Calendar (Year, Month, Day);
CREATE INDEX IX_ZQ_Calendar_End ON ZQ_Calendar (EYear, EMonth, EDay);
-- One user's events that have not ended, for the monitor's due count.
CREATE INDEX IX_ZQ_Calendar_UserEnd ON ZQ_Calendar (UserName, EYear, EMonth, EDay);
-- One user's events by start, with the parts the panel's tabs and the
-- monitor test held in the index, so that a long schedule is filtered
-- without reading its rows.
CREATE INDEX IX_ZQ_Calendar_UserStart ON ZQ_Calendar (UserName, Year, Month, Day, EYear, EMonth, EDay, AwareTime);

-- The users on an event's list who have silenced its reminder for
-- themselves; the owner's own choice stays in ZQ_Calendar.AwareAgain.
CREATE TABLE ZQ_CalendarAware (
  ZQID BIGINT,
  UserName VARCHAR(50)
);
CREATE UNIQUE INDEX IX_ZQ_CalendarAware_User ON ZQ_CalendarAware (UserName, ZQID);

-- One row per account on an event's share list, kept with UserLists (the
-- stored truth) so that the events shared with an account are found by index.
CREATE TABLE ZQ_CalendarShare (
  ZQID BIGINT,
  UserName VARCHAR(50)
);
CREATE UNIQUE INDEX IX_ZQ_CalendarShare_User ON ZQ_CalendarShare (UserName, ZQID);
CREATE INDEX IX_ZQ_CalendarShare_Event ON ZQ_CalendarShare (ZQID);

-- Business cards, filed under a card class of their owner.
CREATE TABLE ZQ_AddressList (
  ZQID IDENTITY,
  UserName VARCHAR(50),
  CardClass BIGINT,
  Name VARCHAR(50),
  Sex VARCHAR(10),
  Birthday DATETIME,
  Telphone VARCHAR(50),
  Mobile VARCHAR(30),
  BP VARCHAR(50),
  Email VARCHAR(100),
  Address VARCHAR(255),
  ZIP VARCHAR(20),
  Remark TEXT
);
-- The card list pages a user's cards newest first.
CREATE INDEX IX_ZQ_AddressList_UserKey ON ZQ_AddressList (UserName, ZQID);
CREATE INDEX IX_ZQ_AddressList_Class ON ZQ_AddressList (CardClass);

-- A user's business-card classes.
CREATE TABLE OA_CardClass (
  OAID IDENTITY,
  UserName VARCHAR(50),
  ClassName VARCHAR(255),
  OrderNumber INT
);
CREATE INDEX IX_OA_CardClass_User ON OA_CardClass (UserName);

-- Notes of the notepad.
CREATE TABLE OA_NotePad (
  OAID IDENTITY,
  UserName VARCHAR(50),
  FileName VARCHAR(255),
  Content TEXT,
  CreateDate DATETIME,
  UpdateDate DATETIME
);
CREATE INDEX IX_OA_NotePad_User ON OA_NotePad (UserName);

-- Remembrance days of the perpetual calendar; MonthDay is "MMDD".
CREATE TABLE OA_RemberDay (
  OAID IDENTITY,
  Username VARCHAR(50),
  RecordType VARCHAR(1),
  DayType VARCHAR(1),
  MonthDay VARCHAR(4),
  FeastName VARCHAR(100)
);
CREATE INDEX IX_OA_RemberDay_User ON OA_RemberDay (Username);
CREATE INDEX IX_OA_RemberDay_Type ON OA_RemberDay (RecordType);

-- Personal and company web links.
CREATE TABLE OA_WebLink (
  OAID IDENTITY,
  Username VARCHAR(50),
  RecordType VARCHAR(1),
  LinkTitle VARCHAR(255),
  LinkURL VARCHAR(500),
  imgURL VARCHAR(500),
  DestWindow VARCHAR(1),
  IsFull VARCHAR(1)
);
CREATE INDEX IX_OA_WebLink_User ON OA_WebLink (Username);
CREATE INDEX IX_OA_WebLink_Type ON OA_WebLink (RecordType);

-- Postcode and telephone area-code directory. It ships empty (no directory
-- data comes with the system); no page writes it.
CREATE TABLE ZQ_Zip (
  ZQID IDENTITY,
  Province VARCHAR(50),
  City VARCHAR(100),
  Zip VARCHAR(20),
  ZoneNumber VARCHAR(20)
);
CREATE INDEX IX_ZQ_Zip_Province ON ZQ_Zip (Province);

-- Shared dictionary: vehicle types "1" and states "2", report categories
-- "3", plan types "4", media categories "5".
CREATE TABLE OA_Dictionary (
  OAID IDENTITY,
  ZDType VARCHAR(10),
  TypeName VARCHAR(255),
  OrderNumber INT
);
CREATE INDEX IX_OA_Dictionary_Type ON OA_Dictionary (ZDType);

-- A user's own contact groups and their members.
CREATE TABLE OA_QQGroup (
  OAID IDENTITY,
  UserName VARCHAR(50),
  GroupName VARCHAR(50),
  OrderNumber INT
);
CREATE INDEX IX_OA_QQGroup_User ON OA_QQGroup (UserName);

CREATE TABLE OA_QQGroupUser (
  GroupID BIGINT,
  UserName VARCHAR(50)
);
CREATE INDEX IX_OA_QQGroupUser_Group ON OA_QQGroupUser (GroupID);
CREATE INDEX IX_OA_QQGroupUser_User ON OA_QQGroupUser (UserName);
