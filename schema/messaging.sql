-- Internal mail, external mail accounts, signatures, mail templates and
-- short messages.
-- version 30
-- (4 added the recipient rows of the mail, filled from the stored lists;
-- 18 the lists of the pictures that mails quote, kept in OA_Picture;
-- 20 the uploaders of the editor's pictures and the lists of the pictures
-- that the rich texts of every kind show; 21 which listed pictures the
-- records' pages show, and since when an upload is listed by none; 23 the
-- pictures shown by the site's absolute address, the unlisted times in
-- universal time, and the panoramas listed only by the records holding
-- them; 24 takes back what the first form of 23 listed that its writers
-- could not open; 30 the pictures shown by any address the host reads as
-- a stored file.)

-- One row per mail; EmailTo is the recipients' status list.
CREATE TABLE ZQ_Email (
  ZQID IDENTITY,
  EmailSubject VARCHAR(500),
  EmailContent TEXT,
  EmailFrom VARCHAR(255),
  EmailFromName VARCHAR(255),
  EmailTo TEXT,
  EmailToDis TEXT,
  EmailCC TEXT,
  ImpDegree VARCHAR(10),
  EmailStatus VARCHAR(1),
  EmailDate DATETIME,
  EmailSource VARCHAR(1),
  EOAID BIGINT,
  MSGID VARCHAR(255)
);
CREATE INDEX IX_ZQ_Email_From ON ZQ_Email (EmailFrom);
CREATE INDEX IX_ZQ_Email_Status ON ZQ_Email (EmailStatus);
CREATE INDEX IX_ZQ_Email_Fetched ON ZQ_Email (EOAID, MSGID);
-- The drafts and the sent box: one author's rows of one status, newest first.
CREATE INDEX IX_ZQ_Email_Box ON ZQ_Email (EmailFrom, EmailStatus, ZQID);

-- One row per recipient of a mail: the account's first item of EmailTo with
-- its read, replied and deleted fields ("0"/"1"; empty when the item has no
-- such one-character field), and Listed "1" when the mail is in the
-- recipients' inboxes (EmailStatus set and not "0", a draft is not).
-- EmailTo and EmailStatus stay the stored truth; every writer keeps these
-- rows equal to them in the same transaction, so the inbox and the unread
-- counts find an account's mail by index instead of a text scan.
CREATE TABLE ZQ_EmailRecipient (
  RecipientID IDENTITY,
  EmailID BIGINT,
  Account VARCHAR(255),
  IsRead VARCHAR(1),
  IsReplied VARCHAR(1),
  IsDeleted VARCHAR(1),
  Listed VARCHAR(1)
);
CREATE UNIQUE INDEX IX_ZQ_EmailRecipient_Mail ON ZQ_EmailRecipient (EmailID, Account);
-- The inbox in key order, and the unread mail of an account.
CREATE INDEX IX_ZQ_EmailRecipient_Inbox ON ZQ_EmailRecipient (Account, Listed, IsDeleted, EmailID);
CREATE INDEX IX_ZQ_EmailRecipient_Unread ON ZQ_EmailRecipient (Account, Listed, IsRead, EmailID);

-- Files attached to a mail, numbered within it.
CREATE TABLE ZQ_EmailAttachments (
  EmailID BIGINT,
  SerialNumber INT,
  FileName VARCHAR(255),
  FileTitle VARCHAR(255)
);
CREATE INDEX IX_ZQ_EmailAttachments_Mail ON ZQ_EmailAttachments (EmailID);
-- The /file/ guard finds the rows that list a stored file.
CREATE INDEX IX_ZQ_EmailAttachments_File ON ZQ_EmailAttachments (FileName);

-- Pictures the rich text of a record shows: a "*" list of files per record
-- and Source. Each kind of record has two Sources (runtime/files/
-- picture_kinds.h): its own pictures, which go with it, and, the same with
-- "Q" after it, those it shows of other records or accounts. A mail's own
-- are Source '1'; those it quotes or shows besides, '1Q'.
CREATE TABLE OA_Picture (
  SourceID BIGINT,
  Source VARCHAR(10),
  PictureName TEXT
);
CREATE INDEX IX_OA_Picture_Source ON OA_Picture (SourceID, Source);
-- One row per name of an OA_Picture list, kept with it by its writers, so
-- that the upload guard finds the records that list a picture by index.
-- Shown is "1" while the record's page shows the picture, "0" for an own
-- upload it no longer (or never) shows, which opens to its uploader alone.
CREATE TABLE OA_PictureFile (
  SourceID BIGINT,
  Source VARCHAR(10),
  PictureName VARCHAR(255),
  Shown VARCHAR(1) DEFAULT '1'
);
-- The guard's look-ups by name, and by name and record.
CREATE INDEX IX_OA_PictureFile_Shown ON OA_PictureFile (PictureName, Shown, Source, SourceID);
CREATE INDEX IX_OA_PictureFile_Source ON OA_PictureFile (SourceID, Source);
-- Who stored a picture of the editor's receivers or the panorama dialog:
-- a staff account (UploaderKind 'S') or a portal customer ('C'), written
-- before the name goes back to the page; never read from the name.
-- UnlistedSince is when the picture was stored or its last listing went,
-- in universal time, which hosts of any zone compare alike; NULL while a
-- record lists it: the sweep removes what stays unlisted.
CREATE TABLE OA_PictureUpload (
  UploadID IDENTITY,
  PictureName VARCHAR(255),
  UploaderKind VARCHAR(1),
  Uploader VARCHAR(255),
  UnlistedSince DATETIME
);
CREATE INDEX IX_OA_PictureUpload_Name ON OA_PictureUpload (PictureName);
CREATE INDEX IX_OA_PictureUpload_Unlisted ON OA_PictureUpload (UnlistedSince);
-- A portal customer's uploads no record lists yet, for his bounds.
CREATE INDEX IX_OA_PictureUpload_Uploader ON OA_PictureUpload (Uploader, UploaderKind, UnlistedSince);

-- A user's mail templates.
CREATE TABLE ZQ_EmailModel (
  ZQID IDENTITY,
  UserName VARCHAR(50),
  Title VARCHAR(255),
  Subject VARCHAR(255),
  Content TEXT
);
CREATE INDEX IX_ZQ_EmailModel_User ON ZQ_EmailModel (UserName);

-- A user's mail signatures.
CREATE TABLE OA_EmailQianMing (
  OAID IDENTITY,
  UserName VARCHAR(50),
  QMTitle VARCHAR(255),
  QMContent TEXT
);
CREATE INDEX IX_OA_EmailQianMing_User ON OA_EmailQianMing (UserName);

-- A user's external mail accounts; the mail password is stored protected.
CREATE TABLE SA_Email (
  OAID IDENTITY,
  Username VARCHAR(50),
  DisName VARCHAR(50),
  EmailAddress VARCHAR(100),
  SenderName VARCHAR(50),
  EUsername VARCHAR(100),
  EPassword VARCHAR(500),
  POPIP VARCHAR(50),
  PopPort VARCHAR(50),
  SMTPIP VARCHAR(50),
  SMTPPort VARCHAR(50),
  IsBaoLiu VARCHAR(1) DEFAULT '0',
  IsDefault VARCHAR(1) DEFAULT '0'
);
CREATE INDEX IX_SA_Email_User ON SA_Email (Username);

-- Short messages; ISDelete "1"/"2" marks a side that cleared it, and a new
-- row must carry neither.
CREATE TABLE OA_ShortMsg (
  OAID IDENTITY,
  Sender VARCHAR(50),
  Receiver VARCHAR(50),
  MsgContent TEXT,
  SendDate VARCHAR(50),
  IsLooked VARCHAR(1) DEFAULT '0',
  ISDelete VARCHAR(1) DEFAULT '0'
);
CREATE INDEX IX_OA_ShortMsg_Receiver ON OA_ShortMsg (Receiver, IsLooked);
CREATE INDEX IX_OA_ShortMsg_Sender ON OA_ShortMsg (Sender);
