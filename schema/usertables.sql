-- Definitions of the user-defined tables. Tables of type A and I are made at
-- run time as OA_Lumora_ followed by the UsrID of their Usr_Table row; the
-- user-defined columns ("PQ" + field name) go into those tables and into
-- ZQ_Customer, Assets, OA_Car_Apply and OA_MeetingRoom_Apply.
-- version 6
-- (6 added the waiting counts of the application tables, filled from
-- WorkStag.)

CREATE TABLE Usr_Table (
  UsrID IDENTITY,
  Name VARCHAR(255),
  TableType VARCHAR(10)
);
CREATE INDEX IX_Usr_Table_Type ON Usr_Table (TableType);

-- One row per user-defined column; read per TableName in plsx, UsrID order.
-- The vehicle and meeting-room application tables ship without definitions:
-- their forms are made of their fixed columns.
CREATE TABLE Usr_Fields (
  UsrID IDENTITY,
  TableName VARCHAR(100),
  zdmc VARCHAR(255),
  XSMC VARCHAR(255),
  DisSize VARCHAR(20),
  zdlx VARCHAR(50),
  plsx FLOAT,
  LBZSFXS VARCHAR(1),
  CXZSFXS VARCHAR(1),
  CXJGXS VARCHAR(1),
  SFZH VARCHAR(1),
  bnwk VARCHAR(1),
  yxdx VARCHAR(1),
  xdcd VARCHAR(1),
  zdcd VARCHAR(255),
  zdqsz TEXT,
  bhrq VARCHAR(1),
  bhsj VARCHAR(1),
  photowidth VARCHAR(20),
  photoheight VARCHAR(20),
  xdtp VARCHAR(1),
  cszly VARCHAR(1)
);
CREATE INDEX IX_Usr_Fields_Table ON Usr_Fields (TableName, plsx);

-- How many rows of each application table (type A, by its number as in
-- OA_CheckProcess) stand at each WorkStag; kept by every writer of a row's
-- WorkStag, read by the pending-work polls.
CREATE TABLE OA_FormWaiting (
  CurrentUsrID BIGINT NOT NULL,
  WorkStag INT NOT NULL,
  Waiting INT NOT NULL
);
CREATE UNIQUE INDEX IX_OA_FormWaiting_Stag ON OA_FormWaiting (CurrentUsrID, WorkStag);

-- Panorama pictures stored through the panorama field's dialog: each opens
-- to staff, and one a customer of the portal stored (Uploader; NULL for
-- staff) to him as well.
CREATE TABLE Usr_Panorama (
  PictureName VARCHAR(255),
  Uploader VARCHAR(50)
);
CREATE INDEX IX_Usr_Panorama_Name ON Usr_Panorama (PictureName);
