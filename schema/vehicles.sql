-- Vehicles: categories, vehicle records and vehicle applications.
-- version 11

-- Vehicle categories of the catalogue-style search; no page writes them.
CREATE TABLE car_Dictionary (
  OAID IDENTITY,
  TypeName VARCHAR(50)
);
INSERT INTO car_Dictionary (TypeName) VALUES ('轿车');
INSERT INTO car_Dictionary (TypeName) VALUES ('越野车');
INSERT INTO car_Dictionary (TypeName) VALUES ('商务车');
INSERT INTO car_Dictionary (TypeName) VALUES ('客车');
INSERT INTO car_Dictionary (TypeName) VALUES ('货车');

-- CarType and CarStatus are OA_Dictionary keys of types "1" and "2".
CREATE TABLE OA_Car (
  OAID IDENTITY,
  CodeNumber VARCHAR(50),
  CarName VARCHAR(50),
  CarType INT,
  CarStatus INT,
  TRCode VARCHAR(50),
  Gcode VARCHAR(50),
  ShiftCode VARCHAR(50),
  AllowMen INT,
  FrontMen INT,
  Weight FLOAT,
  AllowWeight FLOAT,
  FZUnit VARCHAR(100),
  FZDate DATETIME,
  RzDate DATETIME,
  UseDate DATETIME,
  UseOil VARCHAR(50),
  CarFee VARCHAR(50),
  OwnerName VARCHAR(100),
  OwnerAddress VARCHAR(255),
  Remark TEXT,
  CarPicture IMAGE
);
CREATE INDEX IX_OA_Car_Type ON OA_Car (CarType);
CREATE INDEX IX_OA_Car_Status ON OA_Car (CarStatus);
-- The save's duplicate test and the dispatch's search find a plate by it.
CREATE INDEX IX_OA_Car_Code ON OA_Car (CodeNumber);
-- The register's lists skip to a late page along the keys alone: the rows
-- themselves are wide (the photo), and walking them costs a page read each
-- few rows.
CREATE INDEX IX_OA_Car_Key ON OA_Car (OAID);

-- Vehicle applications go through the approval process -1 (WorkStag as for
-- the other applications); CarID is the dispatched vehicle, 0 while none
-- is (the record entry never writes it). SDate and EDate are the times as
-- typed, SDateKey and EDateKey their date-time keys (NULL when the text
-- reads as none). User-defined columns are added at
-- run time.
CREATE TABLE OA_Car_Apply (
  OAID IDENTITY,
  UserName VARCHAR(50),
  WorkStag INT DEFAULT 0,
  SDate VARCHAR(50),
  EDate VARCHAR(50),
  ApplyReason TEXT,
  RouteLine TEXT,
  Persons INT,
  ApplyDate DATETIME,
  Remark TEXT,
  CarID INT DEFAULT 0,
  SDateKey VARCHAR(19),
  EDateKey VARCHAR(19)
);
CREATE INDEX IX_OA_Car_Apply_User ON OA_Car_Apply (UserName);
CREATE INDEX IX_OA_Car_Apply_Stag ON OA_Car_Apply (WorkStag);
CREATE INDEX IX_OA_Car_Apply_Car ON OA_Car_Apply (CarID);
CREATE INDEX IX_OA_Car_Apply_CarEnd ON OA_Car_Apply (CarID, EDateKey);
-- The dispatch desk: its applications by state and end, the earliest start
-- among them read from the index alone, and its pages walked in start order.
CREATE INDEX IX_OA_Car_Apply_StagEndStart ON OA_Car_Apply (WorkStag, EDateKey, SDateKey);
CREATE INDEX IX_OA_Car_Apply_StagStart ON OA_Car_Apply (WorkStag, SDateKey, OAID);
-- The monitor's count of applications waiting for a vehicle, from the index.
CREATE INDEX IX_OA_Car_Apply_StagCarStart ON OA_Car_Apply (WorkStag, CarID, SDateKey);
