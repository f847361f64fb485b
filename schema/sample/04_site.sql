-- The site customisation row and the shared dictionaries a new user meets
-- first: vehicle types "1" and states "2", report categories "3", plan
-- types "4", media categories "5"; and one meeting room.
INSERT INTO Usr_Init (IncName, IncURL, IncICON, TopBgImg, LoginImg, LoginBgImg, SysName, SystemModels) VALUES ('明远科技有限公司', 'http://www.example.com/', 'images/earth.gif', 'images/topbg.gif', 'images/pqbg1.gif', 'images/pqbj.gif', 'Lumora移动办公系统', 'CHKSSS01*CHKSSS02*CHKSSS03*CHKSSS04*CHKSSS05*CHKSSS07*CHKSSS08*CHKSSS09*CHKSSS10*CHKSSS11*CHKSSS12*CHKSSS13*CHKSSS14*CHKSSS15*');

INSERT INTO OA_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('1', '轿车', 1);
INSERT INTO OA_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('1', '商务车', 2);
INSERT INTO OA_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('2', '可用', 1);
INSERT INTO OA_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('2', '维修中', 2);
INSERT INTO OA_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('3', '周报', 1);
INSERT INTO OA_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('3', '月报', 2);
INSERT INTO OA_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('4', '公司计划', 1);
INSERT INTO OA_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('4', '部门计划', 2);
INSERT INTO OA_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('5', '培训视频', 1);
INSERT INTO OA_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('5', '企业宣传', 2);

INSERT INTO OA_MeetingRoom_Infor (Name, Address, Contain, Assets, Remark) VALUES ('第一会议室', '办公楼三层301', 20, '投影仪、白板、视频会议终端', '');
INSERT INTO OA_MeetingRoom_Infor (Name, Address, Contain, Assets, Remark) VALUES ('小会议室', '办公楼三层305', 8, '白板', '');
