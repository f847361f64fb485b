-- Media library entries; MediaType is an OA_Dictionary key of type "5",
-- BoFangType "m" Windows Media, anything else RealPlayer.

CREATE TABLE ZQ_Video (
  ZQID IDENTITY,
  VideoName VARCHAR(255),
  FromURL VARCHAR(500),
  MediaType INT,
  BoFangType VARCHAR(1),
  OrderNumber INT
);
CREATE INDEX IX_ZQ_Video_Type ON ZQ_Video (MediaType);
-- The list pages in this order; the menu reads each category's entries in it.
CREATE INDEX IX_ZQ_Video_Order ON ZQ_Video (OrderNumber, ZQID);
CREATE INDEX IX_ZQ_Video_TypeOrder ON ZQ_Video (MediaType, OrderNumber);
-- The upload-folder guard finds the entries that name a file.
CREATE INDEX IX_ZQ_Video_URL ON ZQ_Video (FromURL);
