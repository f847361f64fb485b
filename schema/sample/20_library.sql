-- The library: material types, materials and borrow records in every
-- state. LendNumber counts the copies of the lent record (state 4).
INSERT INTO Book_Dictionary (TypeName, OrderNumber) VALUES ('图书', 1);
INSERT INTO Book_Dictionary (TypeName, OrderNumber) VALUES ('期刊杂志', 2);
INSERT INTO Book_Dictionary (TypeName, OrderNumber) VALUES ('光盘资料', 3);
INSERT INTO Book_List (BookCode, TypeID, BookName, Author, PubName, VerCode, VerNumber, Status, Content, Number, LendNumber, RegDate) VALUES ('TS-0001', 1, '现代企业管理', '王建国', '清华大学出版社', 'ISBN 978-7-302-00001-1', '第3版', '1', '企业管理的基本理论与方法：管理概论、计划与决策、组织与领导。', 5, 1, '{{now-30}}');
INSERT INTO Book_List (BookCode, TypeID, BookName, Author, PubName, VerCode, VerNumber, Status, Content, Number, LendNumber, RegDate) VALUES ('TS-0002', 1, '办公自动化实务', '李明', '电子工业出版社', 'ISBN 978-7-121-00002-2', '第1版', '1', '办公软件与协同办公系统的使用。', 3, 0, '{{now-20}}');
INSERT INTO Book_List (BookCode, TypeID, BookName, Author, PubName, VerCode, VerNumber, Status, Content, Number, LendNumber, RegDate) VALUES ('TS-0003', 1, '软件工程导论', '张海藩', '清华大学出版社', 'ISBN 978-7-302-00003-3', '第6版', '1', '', 2, 0, '{{now-15}}');
INSERT INTO Book_List (BookCode, TypeID, BookName, Author, PubName, VerCode, VerNumber, Status, Content, Number, LendNumber, RegDate) VALUES ('QK-2026-01', 2, '管理世界 2026年第1期', '', '管理世界杂志社', 'CN 11-1235/F', '2026-01', '1', '', 2, 0, '{{now-10}}');
INSERT INTO Book_List (BookCode, TypeID, BookName, Author, PubName, VerCode, VerNumber, Status, Content, Number, LendNumber, RegDate) VALUES ('QK-2025-12', 2, '计算机世界 2025年12月', '', '计算机世界传媒', 'CN 11-1051/TP', '2025-12', '2', '', 1, 0, '{{now-40}}');
INSERT INTO Book_List (BookCode, TypeID, BookName, Author, PubName, VerCode, VerNumber, Status, Content, Number, LendNumber, RegDate) VALUES ('GP-0001', 3, '新员工培训视频', '人力资源部', '', '', '', '1', '入职培训课程录像。', 2, 0, '{{now-5}}');
INSERT INTO Book_List (BookCode, TypeID, BookName, Author, PubName, VerCode, VerNumber, Status, Content, Number, LendNumber, RegDate) VALUES ('GP-0002', 3, '安全生产教育', '行政部', '', '', '', '3', '', 1, 0, '{{now-60}}');
INSERT INTO Book_BorrowInfor (BookID, Stag, SUser, SDate, SNumber, SContent) VALUES (2, '1', 'wangfang', '{{now}}', 1, '整理办公系统培训材料用。');
INSERT INTO Book_BorrowInfor (BookID, Stag, SUser, SDate, SNumber, SContent, HUser, HDate, HContent) VALUES (3, '2', 'wangfang', '{{now-3}}', 1, '', 'lina', '{{now-2}}', '本书已预留给技术部。');
INSERT INTO Book_BorrowInfor (BookID, Stag, SUser, SDate, SNumber, SContent, HUser, HDate, HContent) VALUES (4, '3', 'zhangwei', '{{now-1}}', 1, '', 'lina', '{{now}}', '同意，请到行政部领取。');
INSERT INTO Book_BorrowInfor (BookID, Stag, SUser, SDate, SNumber, SContent, HUser, HDate, HContent, JUser, JDate, JNumber, JContent) VALUES (1, '4', 'wangfang', '{{now-7}}', 1, '学习管理知识。', 'lina', '{{now-7}}', '同意。', 'lina', '{{now-6}}', 1, '请于一个月内归还。');
INSERT INTO Book_BorrowInfor (BookID, Stag, SUser, SDate, SNumber, SContent, HUser, HDate, HContent, JUser, JDate, JNumber, JContent, GUser, GDate, GNumber, GContent, IsStatus) VALUES (6, '5', 'zhangwei', '{{now-20}}', 1, '', 'lina', '{{now-20}}', '同意。', 'lina', '{{now-19}}', 1, '', 'lina', '{{now-12}}', 1, '完好归还。', '1');
