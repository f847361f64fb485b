-- The document library: folders 1 公司制度 (5 会议纪要 below it),
-- 2 技术文档 (3 开发规范 below it) and 4 产品资料, with a few documents,
-- dated by day as the document form dates them.
INSERT INTO ZQ_Catalog (CatName, ParentID, OrderNumber, Remark, UpdateDate) VALUES ('公司制度', 0, 1, '公司规章制度与管理办法', '{{now}}');
INSERT INTO ZQ_Catalog (CatName, ParentID, OrderNumber, Remark, UpdateDate) VALUES ('技术文档', 0, 2, '研发与技术支持文档', '{{now}}');
INSERT INTO ZQ_Catalog (CatName, ParentID, OrderNumber, Remark, UpdateDate) VALUES ('开发规范', 2, 1, '', '{{now}}');
INSERT INTO ZQ_Catalog (CatName, ParentID, OrderNumber, Remark, UpdateDate) VALUES ('产品资料', 0, 3, '对外介绍资料', '{{now}}');
INSERT INTO ZQ_Catalog (CatName, ParentID, OrderNumber, Remark, UpdateDate) VALUES ('会议纪要', 1, 1, '', '{{now}}');

INSERT INTO OA_Document (CatNumber, DocSubject, DocNumber, DocContent, DocSource, UserName, DocDate, UpdateDate) VALUES (1, '员工考勤管理办法', 'HR-2026-001', '<p>第一条 为规范考勤管理，制定本办法。</p><p>第二条 工作时间为周一至周五 9:00—18:00。</p><p>第三条 请假须提前在系统中提交申请。</p>', '0', 'liuyang', '{{midnight-20}}', '{{midnight-20}}');
INSERT INTO OA_Document (CatNumber, DocSubject, DocNumber, DocContent, DocSource, UserName, DocDate, UpdateDate) VALUES (1, '费用报销流程说明', 'FIN-2026-003', '<p>报销单据须经部门负责人签字后交财务部审核，每月25日前提交。</p>', '0', 'chenjing', '{{midnight-12}}', '{{midnight-12}}');
INSERT INTO OA_Document (CatNumber, DocSubject, DocNumber, DocContent, DocSource, UserName, DocDate, UpdateDate) VALUES (3, '代码提交规范', 'TECH-012', '<p>每次提交须附说明，关联需求编号；合并前须经过代码评审与自动测试。</p>', '0', 'zhaolei', '{{midnight-30}}', '{{midnight-3}}');
INSERT INTO OA_Document (CatNumber, DocSubject, DocNumber, DocContent, DocSource, UserName, DocDate, UpdateDate) VALUES (2, '系统部署手册', 'TECH-015', '<p>本手册说明服务器的安装、配置与备份方法。</p>', '0', 'sunhao', '{{midnight-8}}', '{{midnight-8}}');
INSERT INTO OA_Document (CatNumber, DocSubject, DocNumber, DocContent, DocSource, UserName, DocDate, UpdateDate) VALUES (4, '产品介绍（2026版）', 'MKT-2026-01', '<p>Lumora 移动办公系统：邮件、日程、审批、公文、资料一体化。</p>', '0', 'wuqiang', '{{midnight-5}}', '{{midnight-5}}');
INSERT INTO OA_Document (CatNumber, DocSubject, DocNumber, DocContent, DocSource, UserName, DocDate, UpdateDate) VALUES (5, '第一季度经营会议纪要', 'ZJB-2026-002', '<p>会议确定了本年度的重点工作与各部门目标。</p>', '0', 'lina', '{{midnight-2}}', '{{midnight-2}}');

-- Official documents: automatic numbering, three work stages, the template
-- 公司发文流程 through them (李娜 checks, 张伟 signs), and two body templates.
INSERT INTO OD_System (ODStyle) VALUES ('A');
INSERT INTO OD_WorkStag (StagName, OrderNumber, Remark) VALUES ('部门初审', 1, '起草部门负责人审核');
INSERT INTO OD_WorkStag (StagName, OrderNumber, Remark) VALUES ('办公室核稿', 2, '行政部核对格式与文字');
INSERT INTO OD_WorkStag (StagName, OrderNumber, Remark) VALUES ('领导签发', 3, '总经理签发');
INSERT INTO OD_FileModel (ModelName, OrderNumber, Remark) VALUES ('公司发文流程', 1, '公司对内发文：核稿后由总经理签发');
INSERT INTO OD_FileModelDetail (ModelID, WorkStag, UserList, IsInsert, ContinueType, OrderNumber) VALUES (1, 2, 'lina', '1', '1', 1);
INSERT INTO OD_FileModelDetail (ModelID, WorkStag, UserList, IsInsert, ContinueType, OrderNumber) VALUES (1, 3, 'zhangwei', '0', '1', 2);
INSERT INTO OD_GongWenModel (Title, Content) VALUES ('通知', '<p align="center"><b>关于××××的通知</b></p><p>各部门：</p><p>　　……</p><p align="right">明远科技有限公司<br>××××年××月××日</p>');
INSERT INTO OD_GongWenModel (Title, Content) VALUES ('会议纪要', '<p align="center"><b>××会议纪要</b></p><p>时间：</p><p>地点：</p><p>参加人员：</p><p>会议内容：</p>');
