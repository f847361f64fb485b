-- Fixed assets with their owners (an employee, a department of
-- 01_organisation.sql by its key, another asset by its number) and the
-- first entry of each usage log as the asset form writes it: the time, the
-- recorder, the owner and the note.
INSERT INTO Assets (TagTitle, Name, AssetNotes) VALUES ('ZC-2024-001', '笔记本电脑 ThinkPad T14', '<br><br><font color=green>时间：' || {{date-200}} || '</font><br>记录者：李娜[lina]<br>资产所有者（员工）：<a href=''PeopleInforDis.asp?UserName=sunhao'' target=''_new''>孙浩</a><br>使用记录：入职配发，含电源适配器。');
INSERT INTO Assets (TagTitle, Name, AssetNotes) VALUES ('ZC-2023-015', '投影仪 EB-X51', '<br><br><font color=green>时间：' || {{date-400}} || '</font><br>记录者：李娜[lina]<br>资产所有者（部门）：行政部<br>使用记录：放在第一会议室。');
INSERT INTO Assets (TagTitle, Name, AssetNotes) VALUES ('ZC-2023-016', '投影幕布', '<br><br><font color=green>时间：' || {{date-400}} || '</font><br>记录者：李娜[lina]<br>资产所有者（资产）：ZC-2023-015<br>使用记录：随投影仪使用。');
INSERT INTO Assets (TagTitle, Name, AssetNotes) VALUES ('ZC-2022-008', '激光打印机 M404', '<br><br><font color=green>时间：' || {{date-700}} || '</font><br>记录者：李娜[lina]<br>资产所有者（部门）：财务部<br>使用记录：财务部共用。');
INSERT INTO AssetAssignment (AssetID, OwnerType, OwnerValue) SELECT OAID, '1', 'sunhao' FROM Assets WHERE TagTitle = 'ZC-2024-001';
INSERT INTO AssetAssignment (AssetID, OwnerType, OwnerValue) SELECT OAID, '2', '2' FROM Assets WHERE TagTitle = 'ZC-2023-015';
INSERT INTO AssetAssignment (AssetID, OwnerType, OwnerValue) SELECT OAID, '3', 'ZC-2023-015' FROM Assets WHERE TagTitle = 'ZC-2023-016';
INSERT INTO AssetAssignment (AssetID, OwnerType, OwnerValue) SELECT OAID, '2', '4' FROM Assets WHERE TagTitle = 'ZC-2022-008';
