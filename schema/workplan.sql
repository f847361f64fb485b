-- Work plans, their reports and attachments, and personal work logs.
-- version 15

-- The plan tree; ParentID 0 marks a top plan. IsCheck: "0" running (the
-- state of a new plan) to "3". Plan dates are kept as posted.
CREATE TABLE OA_Work_Plan (
  ZQID IDENTITY,
  ParentID BIGINT DEFAULT 0,
  Name VARCHAR(255),
  TypeID BIGINT,
  Content TEXT,
  SDate VARCHAR(50),
  EDate VARCHAR(50),
  Fdate VARCHAR(50),
  NumberTime FLOAT,
  UserList TEXT,
  Sponsor VARCHAR(50),
  IsCheck VARCHAR(1) DEFAULT '0',
  Ousername VARCHAR(50),
  ODate VARCHAR(50),
  DDate VARCHAR(50)
);
CREATE INDEX IX_OA_Work_Plan_Parent ON OA_Work_Plan (ParentID);
CREATE INDEX IX_OA_Work_Plan_Sponsor ON OA_Work_Plan (Sponsor);
CREATE INDEX IX_OA_Work_Plan_State ON OA_Work_Plan (IsCheck);

-- One row per account on a plan's UserList, kept with it (the stored
-- truth) by the plan save and the plan deletes, so that the plans of an
-- account are found by index.
CREATE TABLE OA_Work_PlanUser (
  PlanID BIGINT,
  UserName VARCHAR(50)
);
CREATE UNIQUE INDEX UX_OA_Work_PlanUser ON OA_Work_PlanUser (UserName, PlanID);
CREATE INDEX IX_OA_Work_PlanUser_Plan ON OA_Work_PlanUser (PlanID);

-- Attachments of plans (type "1") and of reports (type "2").
CREATE TABLE OA_ProAttachments (
  ProID BIGINT,
  type VARCHAR(1),
  SerialNumber INT,
  FileName VARCHAR(255),
  FileTitle VARCHAR(255)
);
CREATE INDEX IX_OA_ProAttachments_Owner ON OA_ProAttachments (ProID, type);
-- The /file/ guard finds the rows that list a stored file.
CREATE INDEX IX_OA_ProAttachments_File ON OA_ProAttachments (FileName);
-- A serial number names one attachment of its owner: two saves of one
-- plan or report at the same moment cannot both take the same number.
CREATE UNIQUE INDEX UX_OA_ProAttachments_Serial ON OA_ProAttachments (ProID, type, SerialNumber);

-- Work reports on a plan node (CatNumber is the plan's ZQID).
CREATE TABLE OA_WorkPlan_Report (
  ZQID IDENTITY,
  CatNumber BIGINT,
  ProSubject VARCHAR(255),
  ProContent TEXT,
  ProDate DATETIME,
  ProNumber BIGINT,
  NumberTime FLOAT,
  UserName VARCHAR(50)
);
CREATE INDEX IX_OA_WorkPlan_Report_Plan ON OA_WorkPlan_Report (CatNumber);
CREATE INDEX IX_OA_WorkPlan_Report_User ON OA_WorkPlan_Report (UserName);

-- Work log items; LogDate is the day as eight digits.
CREATE TABLE OA_WorkLog (
  OAID IDENTITY,
  UserName VARCHAR(50),
  LogDate VARCHAR(8),
  ProID BIGINT,
  STime INT,
  ETime INT,
  Content TEXT,
  FileName VARCHAR(255),
  FileTitle VARCHAR(255)
);
CREATE INDEX IX_OA_WorkLog_UserDay ON OA_WorkLog (UserName, LogDate);
CREATE INDEX IX_OA_WorkLog_Plan ON OA_WorkLog (ProID);
-- The /file/ guard finds the rows that list a stored file.
CREATE INDEX IX_OA_WorkLog_File ON OA_WorkLog (FileName);
CREATE INDEX IX_OA_WorkLog_Day ON OA_WorkLog (LogDate);

-- One row without a key: the edit window of the logs in days (7 when absent).
CREATE TABLE OA_WorkLog_Config (
  DaysEdit INT
);
