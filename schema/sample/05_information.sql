-- Published information: two-level classes and a few articles (class and
-- subclass keys 1 to 3 and 1 to 6 in the order below).
INSERT INTO OA_Infor_Class (Class, OrderNumber) VALUES ('公司新闻', 1);
INSERT INTO OA_Infor_Class (Class, OrderNumber) VALUES ('通知公告', 2);
INSERT INTO OA_Infor_Class (Class, OrderNumber) VALUES ('规章制度', 3);
INSERT INTO OA_Infor_SubClass (ClassID, SubClass, OrderNumber) VALUES (1, '公司动态', 1);
INSERT INTO OA_Infor_SubClass (ClassID, SubClass, OrderNumber) VALUES (1, '行业资讯', 2);
INSERT INTO OA_Infor_SubClass (ClassID, SubClass, OrderNumber) VALUES (2, '行政通知', 1);
INSERT INTO OA_Infor_SubClass (ClassID, SubClass, OrderNumber) VALUES (2, '人事公告', 2);
INSERT INTO OA_Infor_SubClass (ClassID, SubClass, OrderNumber) VALUES (3, '行政制度', 1);
INSERT INTO OA_Infor_SubClass (ClassID, SubClass, OrderNumber) VALUES (3, '财务制度', 2);

INSERT INTO OA_Infor_Article (ClassID, SubClassID, title, content, author, writefrom, UserName, UpdateTime, IsAllways, IsImg, hits) VALUES (1, 1, '公司召开2026年度工作会议', '<p>公司于本周一召开2026年度工作会议，总结上一年度的工作，部署新一年的重点任务。</p><p>会议要求各部门细化目标，按季度检查落实情况。</p>', '', '总经理办公室', 'zhangwei', '{{midnight-6}}', '0', '0', 36);
INSERT INTO OA_Infor_Article (ClassID, SubClassID, title, content, author, writefrom, UserName, UpdateTime, IsAllways, IsImg, hits) VALUES (1, 1, '技术部新版本顺利上线', '<p>经过三个月的开发与测试，新版本办公系统已于昨日顺利上线。</p>', '', '技术部', 'zhaolei', '{{midnight-3}}', '0', '0', 21);
INSERT INTO OA_Infor_Article (ClassID, SubClassID, title, content, author, writefrom, UserName, UpdateTime, IsAllways, IsImg, hits) VALUES (1, 2, '移动办公成为行业发展新趋势', '<p>越来越多的企业开始采用移动办公，提高协同效率。</p>', '', '行业网站', 'lina', '{{midnight-2}}', '0', '0', 12);
INSERT INTO OA_Infor_Article (ClassID, SubClassID, title, content, author, writefrom, UserName, UpdateTime, IsAllways, IsImg, hits) VALUES (2, 3, '关于春节放假安排的通知', '<p>根据国家规定，结合公司实际，春节放假安排如下：</p><p>放假期间请各部门做好值班安排。</p>', '', '行政部', 'lina', '{{midnight-1}}', '1', '0', 58);
INSERT INTO OA_Infor_Article (ClassID, SubClassID, title, content, author, writefrom, UserName, UpdateTime, IsAllways, IsImg, hits) VALUES (2, 4, '新员工入职培训通知', '<p>本月新入职员工请于周五下午参加入职培训，地点：第一会议室。</p>', '', '人力资源部', 'liuyang', '{{midnight}}', '0', '0', 7);
INSERT INTO OA_Infor_Article (ClassID, SubClassID, title, content, author, writefrom, UserName, UpdateTime, IsAllways, IsImg, hits) VALUES (3, 5, '办公用品领用管理规定', '<p>办公用品由行政部统一采购、登记和发放，领用时须填写领用单。</p>', '', '行政部', 'wangfang', '{{midnight-10}}', '0', '0', 15);
INSERT INTO OA_Infor_Article (ClassID, SubClassID, title, content, author, writefrom, UserName, UpdateTime, IsAllways, IsImg, hits) VALUES (3, 6, '费用报销管理办法', '<p>员工因公发生的费用，须在发生后一个月内凭有效票据报销。</p>', '', '财务部', 'chenjing', '{{midnight-8}}', '0', '0', 9);
