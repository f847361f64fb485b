-- The four personnel dictionaries (1 native place, 2 ethnic group,
-- 3 political status, 4 professional title) and the employee files of a
-- few staff, whose dictionary columns hold these entries' keys (1 to 15
-- in the order below).
INSERT INTO HR_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('1', '北京', 1);
INSERT INTO HR_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('1', '上海', 2);
INSERT INTO HR_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('1', '江苏', 3);
INSERT INTO HR_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('1', '四川', 4);
INSERT INTO HR_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('2', '汉族', 1);
INSERT INTO HR_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('2', '回族', 2);
INSERT INTO HR_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('2', '满族', 3);
INSERT INTO HR_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('3', '中共党员', 1);
INSERT INTO HR_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('3', '共青团员', 2);
INSERT INTO HR_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('3', '群众', 3);
INSERT INTO HR_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('4', '高级工程师', 1);
INSERT INTO HR_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('4', '工程师', 2);
INSERT INTO HR_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('4', '助理工程师', 3);
INSERT INTO HR_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('4', '经济师', 4);
INSERT INTO HR_Dictionary (ZDType, TypeName, OrderNumber) VALUES ('4', '会计师', 5);

INSERT INTO HR_UserResume (UserName, isMarried, JiGuan, MinZu, ZZMM, ZhiCheng, UserEducation, UserPractice, SWorkDate, DocDate, ContactSDate, ContactEDate, DanBaoDate, BaoMiDate, ComeDate) VALUES ('zhangwei', '是', 1, 5, 8, 14, '1990-1994 北京大学 经济管理专业 本科', '1994-2002 某集团公司 部门经理；2002至今 本公司 总经理', '1994-07-01', '2002-03-01', '2024-01-01', '2026-12-31', '2002-03-01', '2002-03-01', '2002-03-01');
INSERT INTO HR_UserResume (UserName, isMarried, JiGuan, MinZu, ZZMM, ZhiCheng, UserEducation, UserPractice, SWorkDate, DocDate, ContactSDate, ContactEDate, DanBaoDate, BaoMiDate, ComeDate) VALUES ('zhaolei', '是', 4, 5, 10, 11, '1998-2002 四川大学 计算机科学 本科', '2002-2008 某软件公司 开发工程师；2008至今 本公司 技术总监', '2002-07-01', '2008-05-10', '2025-01-01', '2027-12-31', '2008-05-10', '2008-05-10', '2008-05-10');
INSERT INTO HR_UserResume (UserName, isMarried, JiGuan, MinZu, ZZMM, ZhiCheng, UserEducation, UserPractice, SWorkDate, DocDate, ContactSDate, ContactEDate, DanBaoDate, BaoMiDate, ComeDate) VALUES ('sunhao', '否', 3, 6, 9, 12, '2012-2016 南京大学 软件工程 本科', '2016至今 本公司 软件工程师', '2016-07-01', '2016-07-15', '2025-07-01', '2028-06-30', '2016-07-15', '2016-07-15', '2016-07-15');
