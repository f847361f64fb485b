-- Help desk: work points, request types, flow templates, requests with
-- their flow and processing records, the knowledge base and the customers
-- of the customer portal.
-- version 13

CREATE TABLE QA_WorkStag (
  QAID IDENTITY,
  StagName VARCHAR(50),
  OrderNumber INT,
  Remark TEXT
);

-- The request-type tree; ParentID 0 marks a top-level type.
CREATE TABLE ZQ_ReqType (
  ReqTypeID IDENTITY,
  ReqTypeName VARCHAR(50),
  ParentID INT DEFAULT 0,
  OrderNumber INT,
  Remark TEXT
);
CREATE INDEX IX_ZQ_ReqType_Parent ON ZQ_ReqType (ParentID);

CREATE TABLE QA_FileModel (
  QAID IDENTITY,
  ModelName VARCHAR(50),
  OrderNumber INT,
  IsDefault VARCHAR(1) DEFAULT '0',
  Remark TEXT
);

CREATE TABLE QA_FileModelDetail (
  QAID IDENTITY,
  ModelID INT,
  WorkStag INT,
  UserList TEXT,
  IsInsert VARCHAR(1),
  ContinueType VARCHAR(1),
  OrderNumber INT
);
CREATE INDEX IX_QA_FileModelDetail_Model ON QA_FileModelDetail (ModelID, OrderNumber);

-- Requests. CurrentStag: 0 before the flow, the QAID of the current
-- QA_Sequence row while it runs, -1 when done.
CREATE TABLE QA_Manage (
  QAID IDENTITY,
  QANumber VARCHAR(50),
  UserName VARCHAR(50),
  ReqTypeID INT,
  ODSubject VARCHAR(255),
  ODContent TEXT,
  Author VARCHAR(50),
  ImpDegree VARCHAR(1),
  CurrentStag INT DEFAULT 0,
  ODDate DATETIME,
  IsDocument VARCHAR(1)
);
-- A request number is unique by the database's own comparison (letter
-- case and trailing blanks aside); a save that loses a race to another is
-- refused by the index.
CREATE UNIQUE INDEX UX_QA_Manage_Number ON QA_Manage (QANumber);
CREATE INDEX IX_QA_Manage_User ON QA_Manage (UserName);
CREATE INDEX IX_QA_Manage_AuthorKey ON QA_Manage (Author, QAID);
CREATE INDEX IX_QA_Manage_Stag ON QA_Manage (CurrentStag);
CREATE INDEX IX_QA_Manage_TypeKey ON QA_Manage (ReqTypeID, QAID);
-- The pictures a request's content shows, a customer's included, are
-- listed in OA_Picture (runtime/files/picture_kinds.h); the schema's
-- upgrade to 20 moved a customer's there from a table of their own.

-- The work points of a request's flow.
CREATE TABLE QA_Sequence (
  QAID IDENTITY,
  QANumber VARCHAR(50),
  WorkStag INT,
  UserList TEXT,
  IsInsert VARCHAR(1),
  ContinueType VARCHAR(1),
  OrderNumber INT
);
CREATE INDEX IX_QA_Sequence_Number ON QA_Sequence (QANumber, OrderNumber);

-- The handlers of each work point, one row per account of its UserList
-- (each once), written with every UserList: the waiting list and the
-- pending count find an account's requests through it.
CREATE TABLE QA_PointHandler (
  PointID INT NOT NULL,
  Account VARCHAR(50) NOT NULL
);
CREATE UNIQUE INDEX UX_QA_PointHandler_Account ON QA_PointHandler (Account, PointID);
CREATE INDEX IX_QA_PointHandler_Point ON QA_PointHandler (PointID);

-- Processing records, one per handler and work point.
CREATE TABLE QA_Accept (
  QAID IDENTITY,
  QANumber VARCHAR(50),
  Acceptor VARCHAR(50),
  CurrentStag INT,
  ContinueNext VARCHAR(1),
  ODSubject VARCHAR(255),
  ODContent TEXT,
  QAIDea VARCHAR(255),
  ImpDegree VARCHAR(1),
  ODDate DATETIME
);
CREATE INDEX IX_QA_Accept_Number ON QA_Accept (QANumber, CurrentStag);
CREATE INDEX IX_QA_Accept_Acceptor ON QA_Accept (Acceptor);

-- Knowledge-base entries and their files.
CREATE TABLE QA_Knowledge (
  QAID IDENTITY,
  QANumber VARCHAR(50),
  ReqTypeID INT,
  ODSubject VARCHAR(255),
  ODContent TEXT,
  UserName VARCHAR(50),
  ODDate DATETIME
);
-- The list pages through the entries in type order, the key last.
CREATE INDEX IX_QA_Knowledge_TypeKey ON QA_Knowledge (ReqTypeID, QAID);

CREATE TABLE QA_DocAttachments (
  DOCID INT,
  SerialNumber INT,
  FileName VARCHAR(255),
  FileTitle VARCHAR(255)
);
CREATE INDEX IX_QA_DocAttachments_Entry ON QA_DocAttachments (DOCID);
-- The /file/ guard finds the rows that list a stored file.
CREATE INDEX IX_QA_DocAttachments_File ON QA_DocAttachments (FileName);
-- An entry number is unique by the database's own comparison, and so is a
-- serial number within its entry: the upgrade to version 13 makes both
-- unique indexes (UX_QA_Knowledge_Number, UX_QA_DocAttachments_Serial)
-- once it has numbered apart the rows an older database holds twice.

-- Customer accounts of the portal; user-defined columns are added at run
-- time. The password is a salted hash.
CREATE TABLE ZQ_Customer (
  UserName VARCHAR(50) NOT NULL UNIQUE,
  TureName VARCHAR(50),
  UserPassWord VARCHAR(200),
  EmailAddress VARCHAR(100),
  AccountState VARCHAR(1)
);

-- The portal's registrations by client network, in universal time, for the
-- bound of a period; rows older than any period reads are swept.
CREATE TABLE OA_PortalRegistration (
  RegistrationID IDENTITY,
  Network VARCHAR(64),
  UserName VARCHAR(50),
  RegisteredAt DATETIME
);
CREATE INDEX IX_OA_PortalRegistration_Network ON OA_PortalRegistration (Network, RegisteredAt);
CREATE INDEX IX_OA_PortalRegistration_Time ON OA_PortalRegistration (RegisteredAt);

-- What portal customers stored, by customer and client network, in
-- universal time: one row a store (an upload, a save with its files or
-- pictures), kept a day for the day's bound, whatever became of the files.
CREATE TABLE OA_PortalStore (
  StoreID IDENTITY,
  Customer VARCHAR(50),
  Network VARCHAR(64),
  StoredAt DATETIME,
  Files INT,
  Bytes BIGINT
);
CREATE INDEX IX_OA_PortalStore_Customer ON OA_PortalStore (Customer, StoredAt);
CREATE INDEX IX_OA_PortalStore_Network ON OA_PortalStore (Network, StoredAt);
CREATE INDEX IX_OA_PortalStore_Time ON OA_PortalStore (StoredAt);
