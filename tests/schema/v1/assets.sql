-- Fixed assets and their owners. User-defined columns of Assets are added
-- at run time.

CREATE TABLE Assets (
  OAID IDENTITY,
  TagTitle VARCHAR(255),
  Name VARCHAR(255),
  AssetNotes TEXT
);

-- OwnerType "1" an employee, "2" a department, "3" another asset.
CREATE TABLE AssetAssignment (
  AssetID INT,
  OwnerType VARCHAR(1),
  OwnerValue VARCHAR(100)
);
CREATE INDEX IX_AssetAssignment_Asset ON AssetAssignment (AssetID);
CREATE INDEX IX_AssetAssignment_Owner ON AssetAssignment (OwnerType, OwnerValue);
