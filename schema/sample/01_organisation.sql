-- The sample organisation: a small company with its department tree, the
-- positions of each department with their right codes, and staff accounts
-- in every account state. Keys are given by the database in the order of
-- the rows (the database is new), and the rows below name them so.
-- {{password}} is filled in by the loader with a hash of the sample password.

-- Departments: 1 总经理办公室, 2 行政部, 3 人力资源部, 4 财务部, 5 技术部
-- (6 研发一组, 7 研发二组 below it), 8 市场部 (9 客户服务中心 below it).
INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber, Remark) VALUES ('总经理办公室', 0, 1, '公司日常经营决策');
INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber, Remark) VALUES ('行政部', 0, 2, '行政、后勤、车辆与会议室');
INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber, Remark) VALUES ('人力资源部', 0, 3, '招聘、培训与人事档案');
INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber, Remark) VALUES ('财务部', 0, 4, '财务核算与物资管理');
INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber, Remark) VALUES ('技术部', 0, 5, '产品研发与技术支持');
INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber, Remark) VALUES ('研发一组', 5, 1, '');
INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber, Remark) VALUES ('研发二组', 5, 2, '');
INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber, Remark) VALUES ('市场部', 0, 6, '市场推广与销售');
INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber, Remark) VALUES ('客户服务中心', 8, 1, '客户请求受理');

-- Positions 1 to 10. A right code is followed by "*"; CHKDOC/CHKDOP/CHKDOS
-- with a folder key are rights on the folders of 02_documents.sql, CHKINF2
-- on the information-centre table of 06_usertables.sql, CHKPMS/CHKPMC with a
-- plan key the view and upkeep of the plans of 07_workplan.sql. Every position
-- applies (CHKAPP01) and keeps a work log (CHKPMM01); the department heads
-- 行政主管, 人事经理, 技术总监 and 市场经理 approve applications (CHKAPP02) at
-- the first node of the leave process of 05_approval.sql, 总经理 at the
-- second; 行政主管 also keeps the official documents' settings, the folders
-- and the information centre.
INSERT INTO ZQ_DutyPower (Department, DutyName, FunList) VALUES (1, '总经理', 'CHKFOU01*CHKEHY01*CHKERC01*CHKIFM01*CHKIFM02*CHKIFM03*CHKHRS01*CHKHRS03*CHKHRS05*CHKQAA02*CHKQAA05*CHKAPP01*CHKAPP02*CHKODC01*CHKBOO02*CHKBOO06*CHKCAR02*CHKHYS02*CHKHYS05*CHKHYS06*CHKPMM05*CHKPMM07*CHKDOO01*CHKDOC1*CHKDOP1*CHKDOS1*CHKDOS2*CHKDOS3*CHKDOS4*CHKDOS5*CHKSYS11*CHKSYS12*CHKINF2*CHKPMM01*CHKPMS1*CHKPMS2*CHKPMS3*');
INSERT INTO ZQ_DutyPower (Department, DutyName, FunList) VALUES (2, '行政主管', 'CHKFOU01*CHKEHY01*CHKERC01*CHKIFM01*CHKIFM02*CHKASS01*CHKASS05*CHKAPP02*CHKAPP03*CHKBOO01*CHKBOO03*CHKBOO04*CHKBOO05*CHKBOO06*CHKBOO07*CHKCAR01*CHKCAR02*CHKCAR03*CHKCAR04*CHKCAR05*CHKCAR06*CHKHYS01*CHKHYS02*CHKHYS03*CHKHYS04*CHKHYS05*CHKHYS06*CHKDOC1*CHKDOP1*CHKDOS1*CHKDOP5*CHKDOS5*CHKSYS08*CHKSYS10*CHKSYS11*CHKSYS12*CHKODC01*CHKODC02*CHKODC03*CHKODC04*CHKDOO01*CHKINF00*CHKPMM01*CHKPMM04*CHKAPP01*CHKINF2*CHKPMC3*CHKPMS3*');
INSERT INTO ZQ_DutyPower (Department, DutyName, FunList) VALUES (2, '行政专员', 'CHKFOU01*CHKEHY01*CHKERC01*CHKIFM02*CHKBOO02*CHKCAR02*CHKHYS02*CHKHYS05*CHKDOS1*CHKDOS5*CHKODC01*CHKPMM01*CHKAPP01*CHKINF2*CHKPMS3*');
INSERT INTO ZQ_DutyPower (Department, DutyName, FunList) VALUES (3, '人事经理', 'CHKFOU01*CHKEHY01*CHKERC01*CHKHRS01*CHKHRS03*CHKHRS05*CHKHRS07*CHKPMM04*CHKDOP1*CHKDOS1*CHKAPP02*CHKPMM01*CHKAPP01*CHKINF2*');
INSERT INTO ZQ_DutyPower (Department, DutyName, FunList) VALUES (4, '会计', 'CHKFOU01*CHKEHY01*CHKERC01*CHKFIN01*CHKFIN02*CHKFIN03*CHKFIN04*CHKFIN05*CHKFIN06*CHKFIN07*CHKFIN08*CHKFIN09*CHKFIN10*CHKFIN11*CHKFIN12*CHKFIN13*CHKFIN14*CHKDOS1*CHKPMM01*CHKAPP01*CHKINF2*');
INSERT INTO ZQ_DutyPower (Department, DutyName, FunList) VALUES (5, '技术总监', 'CHKFOU01*CHKEHY01*CHKERC01*CHKHRS02*CHKHRS04*CHKAPP02*CHKODC01*CHKPMM01*CHKPMM02*CHKPMM03*CHKPMM04*CHKPMM06*CHKDOC2*CHKDOP2*CHKDOS2*CHKDOC3*CHKDOP3*CHKDOS3*CHKDOS1*CHKPMM05*CHKAPP01*CHKINF2*CHKPMC1*CHKPMS1*CHKPMS2*');
INSERT INTO ZQ_DutyPower (Department, DutyName, FunList) VALUES (6, '软件工程师', 'CHKFOU01*CHKEHY01*CHKERC01*CHKBOO02*CHKPMM03*CHKDOP3*CHKDOS2*CHKDOS3*CHKDOS1*CHKPMM01*CHKAPP01*CHKINF2*CHKPMS1*CHKPMS2*');
INSERT INTO ZQ_DutyPower (Department, DutyName, FunList) VALUES (7, '测试工程师', 'CHKFOU01*CHKEHY01*CHKERC01*CHKBOO02*CHKPMM03*CHKDOS2*CHKDOS3*CHKDOS1*CHKPMM01*CHKAPP01*CHKINF2*CHKPMS1*CHKPMS2*');
INSERT INTO ZQ_DutyPower (Department, DutyName, FunList) VALUES (8, '市场经理', 'CHKFOU01*CHKEHY01*CHKERC01*CHKIFM02*CHKQAA01*CHKQAA02*CHKQAA03*CHKQAA04*CHKQAA05*CHKQAA06*CHKQAA07*CHKQAA08*CHKQAA09*CHKQAA10*CHKQAA11*CHKQAA12*CHKAPP02*CHKDOC4*CHKDOP4*CHKDOS4*CHKDOS1*CHKPMM01*CHKPMM04*CHKAPP01*CHKINF2*');
INSERT INTO ZQ_DutyPower (Department, DutyName, FunList) VALUES (9, '客服专员', 'CHKFOU01*CHKEHY01*CHKERC01*CHKQAA02*CHKQAA03*CHKQAA04*CHKQAA06*CHKDOS4*CHKDOS1*CHKPMM01*CHKAPP01*CHKINF2*');

-- Staff. A Duty item is "position*department*", as the user form stores
-- it; an applicant's is empty (NULL), as the registration leaves it. States:
-- "1" may sign in, "2" listed without login, "0" applicant, "3" departed.
INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName, Duty, birthday, Sex, Telphone, Mobile, Email, Address, ZIP, SpeTech, UserRemark) VALUES ('zhangwei', '{{password}}', '1', 1, '张伟', '1*1*', '1972-05-18', '男', '010-62880001', '13800000001', 'zhangwei@example.com', '北京市海淀区中关村大街1号', '100080', '企业管理', '');
INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName, Duty, birthday, Sex, Telphone, Mobile, Email, Address, ZIP, SpeTech, UserRemark) VALUES ('lina', '{{password}}', '1', 2, '李娜', '2*2*', '1983-09-02', '女', '010-62880002', '13800000002', 'lina@example.com', '北京市海淀区中关村大街1号', '100080', '行政管理', '');
INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName, Duty, birthday, Sex, Telphone, Mobile, Email, Address, ZIP, SpeTech, UserRemark) VALUES ('wangfang', '{{password}}', '1', 2, '王芳', '3*2*', '1992-03-14', '女', '010-62880003', '13800000003', 'wangfang@example.com', '北京市朝阳区望京西路8号', '100102', '', '');
INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName, Duty, birthday, Sex, Telphone, Mobile, Email, Address, ZIP, SpeTech, UserRemark) VALUES ('liuyang', '{{password}}', '1', 3, '刘洋', '4*3*', '1980-11-27', '男', '010-62880004', '13800000004', 'liuyang@example.com', '北京市西城区金融街3号', '100033', '人力资源', '');
INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName, Duty, birthday, Sex, Telphone, Mobile, Email, Address, ZIP, SpeTech, UserRemark) VALUES ('chenjing', '{{password}}', '1', 4, '陈静', '5*4*', '1986-07-09', '女', '010-62880005', '13800000005', 'chenjing@example.com', '北京市东城区东直门南大街5号', '100007', '会计', '');
INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName, Duty, birthday, Sex, Telphone, Mobile, Email, Address, ZIP, SpeTech, UserRemark) VALUES ('zhaolei', '{{password}}', '1', 5, '赵磊', '6*5*', '1979-01-30', '男', '010-62880006', '13800000006', 'zhaolei@example.com', '北京市海淀区上地十街10号', '100085', '软件架构', '');
INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName, Duty, birthday, Sex, Telphone, Mobile, Email, Address, ZIP, SpeTech, UserRemark) VALUES ('sunhao', '{{password}}', '1', 6, '孙浩', '7*6*', '1990-04-21', '男', '010-62880007', '13800000007', 'sunhao@example.com', '北京市海淀区上地十街10号', '100085', 'C++、数据库', '');
INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName, Duty, birthday, Sex, Telphone, Mobile, Email, Address, ZIP, SpeTech, UserRemark) VALUES ('zhouxin', '{{password}}', '1', 7, '周欣', '8*7*', '1994-12-05', '女', '010-62880008', '13800000008', 'zhouxin@example.com', '北京市昌平区回龙观东大街2号', '102208', '软件测试', '');
INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName, Duty, birthday, Sex, Telphone, Mobile, Email, Address, ZIP, SpeTech, UserRemark) VALUES ('wuqiang', '{{password}}', '1', 8, '吴强', '9*8*', '1985-08-16', '男', '010-62880009', '13800000009', 'wuqiang@example.com', '北京市朝阳区建国路88号', '100022', '市场营销', '');
INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName, Duty, birthday, Sex, Telphone, Mobile, Email, Address, ZIP, SpeTech, UserRemark) VALUES ('xuli', '{{password}}', '1', 9, '徐丽', '10*9*', '1995-06-11', '女', '010-62880010', '13800000010', 'xuli@example.com', '北京市朝阳区建国路88号', '100022', '', '');
INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName, Duty, birthday, Sex, Telphone, Mobile, Email, Address, ZIP, SpeTech, UserRemark) VALUES ('zhengkai', '{{password}}', '2', 6, '郑凯', '7*6*', '1996-02-28', '男', '', '13800000011', 'zhengkai@example.com', '', '', '实习生', '通讯录中列出，不能登录');
INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName, Duty, birthday, Sex, Telphone, Mobile, Email, Address, ZIP, SpeTech, UserRemark) VALUES ('huangmin', '{{password}}', '0', 9, '黄敏', NULL, NULL, '女', '', '13800000012', 'huangmin@example.com', '', '', '', '注册申请，待审核');
INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName, Duty, birthday, Sex, Telphone, Mobile, Email, Address, ZIP, SpeTech, UserRemark) VALUES ('majun', '{{password}}', '3', 8, '马军', '9*8*', '1988-10-03', '男', '', '13800000013', 'majun@example.com', '', '', '', '已离职');
