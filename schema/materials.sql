-- Materials: the two-level class catalogue, the materials, store rooms and
-- the bill lines of stock-in, stock-out and transfer.
-- version 16
-- (8 added the bills' date key CSDateKey and the empty checker of unchecked
-- lines; 16 the check order CheckSeq.)

-- Class keys: two digits for a first class, the first class and two more
-- digits for a second class; the material code adds a three-digit number.
CREATE TABLE CS_MaterialFirstClass (
  FirstClassID VARCHAR(2) NOT NULL UNIQUE,
  CSName VARCHAR(25)
);

CREATE TABLE CS_MaterialSecondClass (
  SecondClassID VARCHAR(4) NOT NULL UNIQUE,
  CSName VARCHAR(25),
  FirstClassID VARCHAR(2)
);
CREATE INDEX IX_CS_MaterialSecondClass_First ON CS_MaterialSecondClass (FirstClassID);

CREATE TABLE CS_Material (
  CS_Number VARCHAR(7) NOT NULL UNIQUE,
  FirstClassID VARCHAR(2),
  SecondClassID VARCHAR(4),
  CSName VARCHAR(25),
  CSStandard VARCHAR(30),
  CSModel VARCHAR(30),
  Unit VARCHAR(5),
  MoneyUnit VARCHAR(5),
  MiniNumber FLOAT,
  MaxNumber FLOAT
);
CREATE INDEX IX_CS_Material_First ON CS_Material (FirstClassID);
CREATE INDEX IX_CS_Material_Second ON CS_Material (SecondClassID);

CREATE TABLE CS_MaterialRoom (
  CSID IDENTITY,
  StoreRoom VARCHAR(50),
  HandleMan VARCHAR(50)
);

-- Bill lines. OutOrIn: "1" stock-in, "0" stock-out, "3" transfer; CSDate is
-- the bill date as entered (month/day/year), CSDateKey the same date as a
-- date, which lists and reports order and filter on. FinanceMan is the
-- empty text while a line is unchecked. SpareNumber and SpareMoney are the
-- running stock after a checked line. CheckSeq is a checked stock-in or
-- stock-out line's place in its material's chain of checks (1 for the
-- first), which the balances follow; HSDate, the check time, holds whole
-- seconds and cannot order two checks of one second.
CREATE TABLE CS_MaterialVar (
  CSID IDENTITY,
  CS_Number VARCHAR(7),
  OrderCode VARCHAR(50),
  OutOrIn VARCHAR(1),
  CSDate VARCHAR(20),
  StoreRoom INT,
  DestRoom INT,
  Number FLOAT,
  Price DECIMAL(18,4),
  CostPrice DECIMAL(18,4),
  TotalMoney DECIMAL(18,4),
  SpareNumber FLOAT,
  SpareMoney DECIMAL(18,4),
  OutReason TEXT,
  HandleMan VARCHAR(50),
  MaterialMan VARCHAR(50),
  FinanceMan VARCHAR(50) NOT NULL DEFAULT '',
  destman VARCHAR(50),
  HSDate DATETIME,
  CSDateKey DATETIME,
  CheckSeq BIGINT
);
CREATE INDEX IX_CS_MaterialVar_Material ON CS_MaterialVar (CS_Number, StoreRoom);
CREATE INDEX IX_CS_MaterialVar_Bill ON CS_MaterialVar (OutOrIn, OrderCode);
-- A room's lines, sent from it or into it, by date.
CREATE INDEX IX_CS_MaterialVar_RoomDate ON CS_MaterialVar (StoreRoom, CSDateKey);
CREATE INDEX IX_CS_MaterialVar_DestDate ON CS_MaterialVar (DestRoom, CSDateKey);
-- The lines of a kind by date: the flows and the statistics.
CREATE INDEX IX_CS_MaterialVar_KindDate ON CS_MaterialVar (OutOrIn, CSDateKey);
-- The unchecked bills of the finance lists, newest first.
CREATE INDEX IX_CS_MaterialVar_Unchecked ON CS_MaterialVar (FinanceMan, OutOrIn, CSDateKey);
-- A material's checked lines in the order of their checks, the newest
-- last; no two share a place.
CREATE UNIQUE INDEX UX_CS_MaterialVar_CheckSeq ON CS_MaterialVar (CS_Number, CheckSeq);

-- The last number handed out under each name: material codes per second
-- class, class ids, bill numbers per kind. The row '' is the lock under
-- which a name is made.
CREATE TABLE CS_NamedCounter (
  CounterName VARCHAR(50) NOT NULL UNIQUE,
  LastNumber BIGINT DEFAULT 0
);
INSERT INTO CS_NamedCounter (CounterName, LastNumber) VALUES ('', 0);
