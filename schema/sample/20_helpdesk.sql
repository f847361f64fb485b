-- The help desk: request types in a small tree, the work points, a default
-- flow template whose steps the customer service handles, two customers of
-- the portal and a request entered by the market manager.
INSERT INTO ZQ_ReqType (ReqTypeName, ParentID, OrderNumber, Remark) VALUES ('硬件故障', 0, 1, '设备与外设');
INSERT INTO ZQ_ReqType (ReqTypeName, ParentID, OrderNumber, Remark) VALUES ('软件问题', 0, 2, '');
INSERT INTO ZQ_ReqType (ReqTypeName, ParentID, OrderNumber, Remark) SELECT '打印机', ReqTypeID, 1, '' FROM ZQ_ReqType WHERE ReqTypeName = '硬件故障';
INSERT INTO ZQ_ReqType (ReqTypeName, ParentID, OrderNumber, Remark) SELECT '网络', ReqTypeID, 2, '' FROM ZQ_ReqType WHERE ReqTypeName = '硬件故障';

INSERT INTO QA_WorkStag (StagName, OrderNumber, Remark) VALUES ('受理', 1, '登记并分派');
INSERT INTO QA_WorkStag (StagName, OrderNumber, Remark) VALUES ('处理', 2, '');
INSERT INTO QA_WorkStag (StagName, OrderNumber, Remark) VALUES ('回访', 3, '');

INSERT INTO QA_FileModel (ModelName, OrderNumber, IsDefault, Remark) VALUES ('标准流程', 1, '1', '');
INSERT INTO QA_FileModelDetail (ModelID, WorkStag, UserList, IsInsert, ContinueType, OrderNumber) SELECT m.QAID, s.QAID, 'xuli', '1', '1', 1 FROM QA_FileModel m, QA_WorkStag s WHERE m.ModelName = '标准流程' AND s.StagName = '受理';
INSERT INTO QA_FileModelDetail (ModelID, WorkStag, UserList, IsInsert, ContinueType, OrderNumber) SELECT m.QAID, s.QAID, 'wuqiang*xuli', '0', '0', 2 FROM QA_FileModel m, QA_WorkStag s WHERE m.ModelName = '标准流程' AND s.StagName = '处理';

INSERT INTO ZQ_Customer (UserName, TureName, UserPassWord, EmailAddress, AccountState) VALUES ('kehu01', '华北贸易公司', '{{password}}', 'service@huabei.example.com', '1');
INSERT INTO ZQ_Customer (UserName, TureName, UserPassWord, EmailAddress, AccountState) VALUES ('kehu02', '东方物流', '{{password}}', 'it@dongfang.example.com', '1');

INSERT INTO QA_Manage (QANumber, UserName, ReqTypeID, ODSubject, ODContent, Author, ImpDegree, CurrentStag, ODDate) SELECT 'wuqiang20260105090000', 'kehu01', ReqTypeID, '打印机无法连接', '<p>三楼的网络打印机无法打印。</p>', 'wuqiang', 'B', 0, '2026-01-05 09:00:00' FROM ZQ_ReqType WHERE ReqTypeName = '打印机';

-- The market manager keeps the requests' flows: the work-point pages ask
-- for the flow-maintenance right.
UPDATE ZQ_DutyPower SET FunList = FunList || 'CHKODC01*' WHERE Department = 8 AND DutyName = '市场经理';
