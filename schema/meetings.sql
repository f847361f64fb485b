-- Meeting rooms, room applications, meeting notices with their files,
-- minutes and the participants' answers.
-- version 7

CREATE TABLE OA_MeetingRoom_Infor (
  OAID IDENTITY,
  Name VARCHAR(100),
  Address VARCHAR(100),
  Contain INT,
  Assets TEXT,
  Remark TEXT
);

-- Room applications go through the approval process -2; WorkStag is 0
-- before submission, the node number during approval, 9998 approved and
-- 9999 refused. Sdate and Edate are the times as typed; SDateKey and
-- EDateKey their date-time keys ("2005-03-07 09:05:00", NULL when the text
-- reads as none), which lists compare. User-defined columns are added at
-- run time.
CREATE TABLE OA_MeetingRoom_Apply (
  OAID IDENTITY,
  UserName VARCHAR(50),
  WorkStag INT DEFAULT 0,
  Sdate VARCHAR(50),
  Edate VARCHAR(50),
  MeetingRoomID INT,
  ApplyReason TEXT,
  ApplyDate DATETIME,
  Remark TEXT,
  SDateKey VARCHAR(19),
  EDateKey VARCHAR(19)
);
CREATE INDEX IX_OA_MeetingRoom_Apply_User ON OA_MeetingRoom_Apply (UserName);
CREATE INDEX IX_OA_MeetingRoom_Apply_Stag ON OA_MeetingRoom_Apply (WorkStag);
CREATE INDEX IX_OA_MeetingRoom_Apply_Room ON OA_MeetingRoom_Apply (MeetingRoomID);
CREATE INDEX IX_OA_MeetingRoom_Apply_RoomEnd ON OA_MeetingRoom_Apply (MeetingRoomID, EDateKey);

-- Meeting notices; start and end as ten numbers, CanYuRen the participants'
-- status list; HeaderTitle, HeaderContent and SearchScope hold the minutes.
CREATE TABLE OA_MeetingReg (
  OAID IDENTITY,
  Title VARCHAR(255),
  MeetingDis TEXT,
  RegMan VARCHAR(50),
  ImpDegree VARCHAR(1),
  RegTime DATETIME,
  SYear INT,
  SMonth INT,
  SDay INT,
  SHour INT,
  SMinute INT,
  EYear INT,
  EMonth INT,
  EDay INT,
  EHour INT,
  EMinute INT,
  ZhuChiRen VARCHAR(100),
  ShuJiYuan VARCHAR(50),
  CanYuRen TEXT,
  InOrOut VARCHAR(1),
  Address VARCHAR(255),
  HeaderTitle VARCHAR(255),
  HeaderContent TEXT,
  SearchScope VARCHAR(1)
);
CREATE INDEX IX_OA_MeetingReg_RegMan ON OA_MeetingReg (RegMan);
CREATE INDEX IX_OA_MeetingReg_Recorder ON OA_MeetingReg (ShuJiYuan);
CREATE INDEX IX_OA_MeetingReg_End ON OA_MeetingReg (EYear, EMonth, EDay);

-- Files of a notice (Type "1") and of its minutes (Type "2").
CREATE TABLE OA_MeetingRegAttachments (
  MeetingID INT,
  Type VARCHAR(1),
  SerialNumber INT,
  FileName VARCHAR(255),
  FileTitle VARCHAR(255)
);
CREATE INDEX IX_OA_MeetingRegAttachments_Meeting ON OA_MeetingRegAttachments (MeetingID, Type);

-- Participants' answers: attending or not, with a short remark.
CREATE TABLE OA_MeetingFeedback (
  MeetingID INT,
  Username VARCHAR(50),
  IsAgree VARCHAR(1),
  FeedDis VARCHAR(100)
);
CREATE INDEX IX_OA_MeetingFeedback_Meeting ON OA_MeetingFeedback (MeetingID, Username);
