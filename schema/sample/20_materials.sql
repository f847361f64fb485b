-- The material catalogue of the sample company: two levels of classes and
-- the materials filed under them. Codes follow the class ids; the named
-- counters start after them on the first add.
INSERT INTO CS_MaterialFirstClass (FirstClassID, CSName) VALUES ('01', '办公用品');
INSERT INTO CS_MaterialFirstClass (FirstClassID, CSName) VALUES ('02', '电脑耗材');
INSERT INTO CS_MaterialFirstClass (FirstClassID, CSName) VALUES ('03', '劳保用品');

INSERT INTO CS_MaterialSecondClass (SecondClassID, FirstClassID, CSName) VALUES ('0101', '01', '纸张');
INSERT INTO CS_MaterialSecondClass (SecondClassID, FirstClassID, CSName) VALUES ('0102', '01', '书写工具');
INSERT INTO CS_MaterialSecondClass (SecondClassID, FirstClassID, CSName) VALUES ('0201', '02', '打印耗材');
INSERT INTO CS_MaterialSecondClass (SecondClassID, FirstClassID, CSName) VALUES ('0202', '02', '存储设备');
INSERT INTO CS_MaterialSecondClass (SecondClassID, FirstClassID, CSName) VALUES ('0301', '03', '防护用品');

INSERT INTO CS_Material (CS_Number, FirstClassID, SecondClassID, CSName, CSStandard, CSModel, Unit, MoneyUnit, MaxNumber, MiniNumber) VALUES ('0101001', '01', '0101', '复印纸', 'A4', '70g', '箱', '元', 200, 20);
INSERT INTO CS_Material (CS_Number, FirstClassID, SecondClassID, CSName, CSStandard, CSModel, Unit, MoneyUnit, MaxNumber, MiniNumber) VALUES ('0101002', '01', '0101', '复印纸', 'A3', '80g', '箱', '元', 50, 5);
INSERT INTO CS_Material (CS_Number, FirstClassID, SecondClassID, CSName, CSStandard, CSModel, Unit, MoneyUnit, MaxNumber, MiniNumber) VALUES ('0101003', '01', '0101', '便签纸', '76×76', '', '本', '元', 500, 50);
INSERT INTO CS_Material (CS_Number, FirstClassID, SecondClassID, CSName, CSStandard, CSModel, Unit, MoneyUnit, MaxNumber, MiniNumber) VALUES ('0102001', '01', '0102', '中性笔', '0.5mm', '黑色', '支', '元', 1000, 100);
INSERT INTO CS_Material (CS_Number, FirstClassID, SecondClassID, CSName, CSStandard, CSModel, Unit, MoneyUnit, MaxNumber, MiniNumber) VALUES ('0102002', '01', '0102', '白板笔', '', '蓝色', '支', '元', 200, 20);
INSERT INTO CS_Material (CS_Number, FirstClassID, SecondClassID, CSName, CSStandard, CSModel, Unit, MoneyUnit, MaxNumber, MiniNumber) VALUES ('0201001', '02', '0201', '硒鼓', '', 'HP 88A', '个', '元', 30, 3);
INSERT INTO CS_Material (CS_Number, FirstClassID, SecondClassID, CSName, CSStandard, CSModel, Unit, MoneyUnit, MaxNumber, MiniNumber) VALUES ('0201002', '02', '0201', '墨盒', '黑色', 'Canon 845', '个', '元', 20, 2);
INSERT INTO CS_Material (CS_Number, FirstClassID, SecondClassID, CSName, CSStandard, CSModel, Unit, MoneyUnit, MaxNumber, MiniNumber) VALUES ('0202001', '02', '0202', 'U盘', '64GB', 'USB 3.0', '个', '元', 50, 5);
INSERT INTO CS_Material (CS_Number, FirstClassID, SecondClassID, CSName, CSStandard, CSModel, Unit, MoneyUnit, MaxNumber, MiniNumber) VALUES ('0301001', '03', '0301', '劳保手套', '均码', '棉线', '双', '元', 300, 30);

-- Store rooms 1 to 3 with their keepers.
INSERT INTO CS_MaterialRoom (StoreRoom, HandleMan) VALUES ('总库房', 'chenjing');
INSERT INTO CS_MaterialRoom (StoreRoom, HandleMan) VALUES ('行政库房', 'lina');
INSERT INTO CS_MaterialRoom (StoreRoom, HandleMan) VALUES ('技术部库房', 'zhaolei');

-- Stock-in bill R1, checked, with the running balance of its materials;
-- stock-in bill R2 and stock-out bill C1 wait for the finance check.
INSERT INTO CS_MaterialVar (CS_Number, OrderCode, OutOrIn, CSDate, StoreRoom, Number, Price, CostPrice, TotalMoney, OutReason, HandleMan, MaterialMan, FinanceMan, HSDate, SpareNumber, SpareMoney) VALUES ('0101001', '1', '1', {{m-7}} || '/' || {{d-7}} || '/' || {{y-7}}, 1, 50, 25, NULL, 1250, '年度采购', '李娜', '陈静[chenjing]', '陈静[chenjing]', '{{now-6}}', 50, 1250);
INSERT INTO CS_MaterialVar (CS_Number, OrderCode, OutOrIn, CSDate, StoreRoom, Number, Price, CostPrice, TotalMoney, OutReason, HandleMan, MaterialMan, FinanceMan, HSDate, SpareNumber, SpareMoney) VALUES ('0102001', '1', '1', {{m-7}} || '/' || {{d-7}} || '/' || {{y-7}}, 1, 200, 1.5, NULL, 300, '', '李娜', '陈静[chenjing]', '陈静[chenjing]', '{{now-6}}', 200, 300);
INSERT INTO CS_MaterialVar (CS_Number, OrderCode, OutOrIn, CSDate, StoreRoom, Number, Price, CostPrice, TotalMoney, OutReason, HandleMan, MaterialMan, FinanceMan) VALUES ('0201001', '2', '1', {{m-2}} || '/' || {{d-2}} || '/' || {{y-2}}, 1, 6, 420, NULL, 2520, '', '赵磊', '陈静[chenjing]', '');
INSERT INTO CS_MaterialVar (CS_Number, OrderCode, OutOrIn, CSDate, StoreRoom, Number, Price, CostPrice, TotalMoney, OutReason, HandleMan, MaterialMan, FinanceMan) VALUES ('0101001', '1', '0', {{m-1}} || '/' || {{d-1}} || '/' || {{y-1}}, 1, 5, 30, 25, 150, '行政部领用', '王芳', '陈静[chenjing]', '');
