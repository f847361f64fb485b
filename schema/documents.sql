-- Official documents (numbering style, work stages, flow templates, drafts,
-- work points, handlers' revisions, attachments) and the document library.

-- Numbering style of new documents: "A" automatic, "B" typed by the user.
-- The save adds the row when the table is empty.
CREATE TABLE OD_System (
  ODStyle VARCHAR(10)
);

CREATE TABLE OD_WorkStag (
  ODID IDENTITY,
  StagName VARCHAR(50),
  OrderNumber INT,
  Remark TEXT
);
CREATE INDEX IX_OD_WorkStag_Order ON OD_WorkStag (OrderNumber, ODID);

-- Flow templates and their work points.
CREATE TABLE OD_FileModel (
  ODID IDENTITY,
  ModelName VARCHAR(50),
  OrderNumber INT,
  Remark TEXT
);

CREATE TABLE OD_FileModelDetail (
  ODID IDENTITY,
  ModelID BIGINT,
  WorkStag BIGINT,
  UserList TEXT,
  IsInsert VARCHAR(1),
  ContinueType VARCHAR(1),
  OrderNumber INT
);
CREATE INDEX IX_OD_FileModelDetail_Model ON OD_FileModelDetail (ModelID, OrderNumber);
-- The work stage delete asks whether a template still names the stage.
CREATE INDEX IX_OD_FileModelDetail_Stag ON OD_FileModelDetail (WorkStag);

-- Body templates of the drafting form.
CREATE TABLE OD_GongWenModel (
  OAID IDENTITY,
  Title VARCHAR(255),
  Content TEXT
);

-- One row per document. CurrentStag: 0 before the flow, the ODID of the
-- current OD_Sequence row while it runs, -1 when done. IsDocument becomes
-- "1" when the document is filed into the library.
CREATE TABLE OD_Manage (
  ODID IDENTITY,
  ODNumber VARCHAR(50),
  ODSubject VARCHAR(255),
  ODContent TEXT,
  Author VARCHAR(50),
  ImpDegree VARCHAR(1),
  CurrentStag BIGINT DEFAULT 0,
  ODDate DATETIME,
  IsDocument VARCHAR(1) DEFAULT '0'
);
CREATE INDEX IX_OD_Manage_Number ON OD_Manage (ODNumber);
-- Two saves of one number at the same moment: the table refuses the second.
CREATE UNIQUE INDEX UX_OD_Manage_Number ON OD_Manage (ODNumber);
CREATE INDEX IX_OD_Manage_AuthorKey ON OD_Manage (Author, ODID);
CREATE INDEX IX_OD_Manage_Author ON OD_Manage (Author);
CREATE INDEX IX_OD_Manage_Stag ON OD_Manage (CurrentStag);

-- The work points of a document's flow.
CREATE TABLE OD_Sequence (
  ODID IDENTITY,
  ODNumber VARCHAR(50),
  WorkStag BIGINT,
  UserList TEXT,
  IsInsert VARCHAR(1),
  ContinueType VARCHAR(1),
  OrderNumber INT
);
CREATE INDEX IX_OD_Sequence_Number ON OD_Sequence (ODNumber, OrderNumber);
CREATE INDEX IX_OD_Sequence_Stag ON OD_Sequence (WorkStag);

-- One receiving and revision record per handler and work point.
CREATE TABLE OD_Accept (
  ODID IDENTITY,
  ODNumber VARCHAR(50),
  ODSubject VARCHAR(255),
  ODContent TEXT,
  Acceptor VARCHAR(50),
  CurrentStag BIGINT,
  ContinueNext VARCHAR(1),
  ODIdea VARCHAR(255),
  ImpDegree VARCHAR(1),
  ODDate DATETIME
);
CREATE INDEX IX_OD_Accept_Number ON OD_Accept (ODNumber, CurrentStag);
CREATE INDEX IX_OD_Accept_Acceptor ON OD_Accept (Acceptor);

-- Attachments of official documents ("S") and of handlers' records ("A");
-- the help desk files its request and processing attachments here too.
CREATE TABLE OA_XingWenAttach (
  OAID IDENTITY,
  XingWenID BIGINT,
  SendOrAccept VARCHAR(1),
  SerialNumber INT,
  FileName VARCHAR(255),
  FileTitle VARCHAR(255),
  -- Whose owner key XingWenID is: "OD" an official document or its
  -- revision record, "QA" a help-desk request or its processing record.
  -- The two modules' keys overlap; serial numbers count across both, so
  -- the stored names in the one upload folder stay distinct.
  Module VARCHAR(2)
);
CREATE INDEX IX_OA_XingWenAttach_Owner ON OA_XingWenAttach (XingWenID, SendOrAccept);
-- The /file/ guard finds the rows that list a stored file.
CREATE INDEX IX_OA_XingWenAttach_File ON OA_XingWenAttach (FileName, Module);
CREATE UNIQUE INDEX UX_OA_XingWenAttach_Serial ON OA_XingWenAttach (XingWenID, SendOrAccept, SerialNumber);
CREATE INDEX IX_OA_XingWenAttach_Module ON OA_XingWenAttach (Module, XingWenID, SendOrAccept, SerialNumber);

-- Documents of the library, filed in a ZQ_Catalog folder; LookedUser lists
-- the readers.
CREATE TABLE OA_Document (
  OAID IDENTITY,
  CatNumber BIGINT,
  DocSubject VARCHAR(255),
  DocNumber VARCHAR(255),
  DocContent TEXT,
  DocSource VARCHAR(1),
  UserName VARCHAR(50),
  LookedUser TEXT,
  DocDate DATETIME,
  UpdateDate DATETIME
);
CREATE INDEX IX_OA_Document_Folder ON OA_Document (CatNumber);
CREATE INDEX IX_OA_Document_User ON OA_Document (UserName);
-- The folder view and the search page a folder newest first.
CREATE INDEX IX_OA_Document_FolderDate ON OA_Document (CatNumber, UpdateDate, OAID);

CREATE TABLE OA_DocAttachments (
  DOCID BIGINT,
  SerialNumber INT,
  FileName VARCHAR(255),
  FileTitle VARCHAR(255)
);
CREATE INDEX IX_OA_DocAttachments_Doc ON OA_DocAttachments (DOCID);
-- The /file/ guard finds the rows that list a stored file.
CREATE INDEX IX_OA_DocAttachments_File ON OA_DocAttachments (FileName);
-- Two saves of one document cannot give one serial number twice.
CREATE UNIQUE INDEX UX_OA_DocAttachments_Serial ON OA_DocAttachments (DOCID, SerialNumber);
