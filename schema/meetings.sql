-- Meeting rooms, room applications, meeting notices with their files,
-- minutes and the participants' answers.
-- version 14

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
-- The organiser's lists newest first; the all-meetings list by recorder
-- and by open minutes, each in key order.
CREATE INDEX IX_OA_MeetingReg_Organiser ON OA_MeetingReg (RegMan, OAID);
CREATE INDEX IX_OA_MeetingReg_RecorderKey ON OA_MeetingReg (ShuJiYuan, OAID);
CREATE INDEX IX_OA_MeetingReg_Scope ON OA_MeetingReg (SearchScope, OAID);
CREATE INDEX IX_OA_MeetingReg_End ON OA_MeetingReg (EYear, EMonth, EDay);

-- One row per account on a meeting's CanYuRen, kept equal to it by the
-- notice save and the meeting delete; EndDay is the meeting's end day
-- (year * 10000 + month * 100 + day), so that an account's meetings not yet
-- ended are read by index. EndMinute is the end as year * 10^8 + month *
-- 10^6 + day * 10^4 + hour * 100 + minute (NULL when the parts name no
-- moment) and Attends "1" when the account's item holds the read and
-- answered flags: the monitor counts the meetings to attend on the index.
CREATE TABLE OA_MeetingParticipant (
  MeetingID INT,
  Account VARCHAR(50),
  EndDay INT,
  EndMinute BIGINT,
  Attends VARCHAR(1)
);
CREATE UNIQUE INDEX UX_OA_MeetingParticipant ON OA_MeetingParticipant (MeetingID, Account);
CREATE INDEX IX_OA_MeetingParticipant_Open ON OA_MeetingParticipant (Account, EndDay, MeetingID);
CREATE INDEX IX_OA_MeetingParticipant_Account ON OA_MeetingParticipant (Account, MeetingID);
CREATE INDEX IX_OA_MeetingParticipant_Attends ON OA_MeetingParticipant (Account, Attends, EndMinute);

-- Files of a notice (Type "1") and of its minutes (Type "2").
CREATE TABLE OA_MeetingRegAttachments (
  MeetingID INT,
  Type VARCHAR(1),
  SerialNumber INT,
  FileName VARCHAR(255),
  FileTitle VARCHAR(255)
);
CREATE UNIQUE INDEX UX_OA_MeetingRegAttachments_Serial ON OA_MeetingRegAttachments (MeetingID, Type, SerialNumber);
CREATE INDEX IX_OA_MeetingRegAttachments_File ON OA_MeetingRegAttachments (FileName);

-- Participants' answers: attending or not, with a short remark; one row
-- per meeting and account.
CREATE TABLE OA_MeetingFeedback (
  MeetingID INT,
  Username VARCHAR(50),
  IsAgree VARCHAR(1),
  FeedDis VARCHAR(100)
);
CREATE UNIQUE INDEX UX_OA_MeetingFeedback ON OA_MeetingFeedback (MeetingID, Username);
