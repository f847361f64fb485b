// Drives headless Chromium through the user-defined tables: the page
// language's IsNumeric, CInt and IsDate as the client checks read them, the
// field form's checks and list editor, and the record form's checks by
// field type down to a saved record.
// Usage: node usertables_browser.mjs <base> <password>
import { answered, base, password, check, launchBrowser } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  // The save pages answer with a script for the pop-up's opener, which a
  // page opened directly does not have.
  page.on('pageerror', (e) => { if (!/creator|reading 'location'/.test(e.message)) errors.push(e.message); });
  let alerted = '';
  page.on('dialog', async (d) => { alerted = d.message(); await d.accept(); });

  await page.goto(base + '/login.asp');
  await page.fill('input[name=username]', 'sa');
  await page.fill('input[name=password]', password);
  await page.click('input[name=btnlogin]');
  await page.waitForURL(/\/main\.asp$/);

  // An information-centre table: the create link posts itself once.
  await page.goto(base + '/Usr_Table.asp?TableType=I&action=add&tablenameDis=' + encodeURIComponent('通讯录'));
  await page.waitForURL(/Usr_Table\.asp\?TableType=I$/);
  check((await page.content()).includes('通讯录'), 'the new table is offered in the chooser');
  await page.reload();
  const tables = await page.locator('select[name=seldatabase] option').count();
  check(tables === 1, 'a reload of the list makes no second table');

  // The field form.
  const form = base + '/Usr_FieldCreate.asp?addoredit=add&TableType=I&CurrentUsrID=1';
  await page.goto(form);
  // The form's checks answer within the click; a field that passes them is
  // posted, and its save is answered before the next page opens.
  const submitField = async () => { alerted = ''; await page.click('input[name=submit1]'); };
  const saveField = async () => {
    alerted = '';
    await answered(page, /\/Usr_FieldCreateUpdate\.asp$/, () => page.click('input[name=submit1]'), 'POST');
  };
  await submitField();
  check(alerted === '显示名称不能为空', 'a field needs a display name');
  await page.fill('input[name=xsmc]', '两 字');
  await submitField();
  check(alerted === '显示名称中不能包含空格', 'a display name holds no blank');
  await page.fill('input[name=xsmc]', '城市');
  await page.selectOption('select[name=zdlx]', '下拉列表型');
  check(await page.isVisible('#trlbx') && !(await page.isVisible('#trzdcd')), 'a list type shows the list rows');
  await submitField();
  check(alerted === '下拉列表选项不能够为空。', 'a list needs items');
  for (const item of ['北京', '上海', '北京']) {
    await page.fill('#qq', item);
    await page.click('input[name=aaaa]');
  }
  check(await page.locator('select[name=xllbxqsz] option').count() === 2, 'a duplicate item is not added');
  await page.selectOption('select[name=zdlx]', '字符型');
  await page.fill('input[name=zdcd]', '0.4');
  await submitField();
  check(alerted === '字段长度不能为空且必须是大于0的数字.', 'a length of 0.4 rounds to 0 and is refused');
  await page.fill('input[name=zdcd]', '2');
  await page.fill('input[name=zfxqsz]', '12345');
  await submitField();
  check(alerted === '字段初始化长度大于字段长度,请修改.', 'a default longer than twice the length is refused');
  await page.fill('input[name=zfxqsz]', '');
  await page.fill('input[name=zdcd]', '6,8-10');
  await page.check('input[name=xdcd]');
  await page.fill('input[name=xsmc]', '编号');
  await page.check('input[name=bnwk]');
  await saveField();
  check(alerted === '', 'a permitted-length rule passes: ' + alerted);

  // A date field and a number field through the form's post as well.
  for (const [name, type] of [['生日', '日期时间型'], ['数量', '数字型']]) {
    await page.goto(form);
    await page.fill('input[name=xsmc]', name);
    await page.selectOption('select[name=zdlx]', type);
    await saveField();
  }
  await page.goto(base + '/Usr_Table.asp?TableType=I&CurrentUsrID=1');
  const listed = await page.content();
  check(['编号', '生日', '数量'].every((n) => listed.includes(n)), 'the fields are listed');

  // The page language's functions as the record form's checks use them.
  await page.goto(base + '/Usr_NewRow.asp?addoreditinfo=add&TableType=I&CurrentUsrID=1');
  const vb = await page.evaluate(() => ({
    numeric: [' 12 ', '-3', '12.5', '1e3', '&H1F', '12a', '', '.', '1,000'].map((v) => IsNumeric(v)),
    cint: ['0.5', '1.5', '2.5', ' 7 ', '-2.5'].map((v) => CInt(v)),
    dates: ['2004-3-7', '2004/03/07 9:05', '2004年3月7日', '08:30', '2004-2-30', '2004-13-1', '25:00', 'x'].map((v) => IsDate(v)),
    email: ['a@b.cn', 'A.B@c.com', 'a@b.c', 'a@b.comx', 'a..b@c.cn', 'a@@b.cn', '.a@b.cn'].map((v) => IsValidEmail(v)),
  }));
  check(JSON.stringify(vb.numeric) === JSON.stringify([true, true, true, true, true, false, false, false, false]),
        'IsNumeric reads numbers as the server does: ' + vb.numeric);
  check(JSON.stringify(vb.cint) === JSON.stringify([0, 2, 2, 7, -2]), 'CInt rounds half to even: ' + vb.cint);
  check(JSON.stringify(vb.dates) === JSON.stringify([true, true, true, true, false, false, false, false]),
        'IsDate recognises the server\'s date forms: ' + vb.dates);
  check(JSON.stringify(vb.email) === JSON.stringify([true, true, false, false, false, false, false]),
        'IsValidEmail follows the e-mail rule: ' + vb.email);

  // The record form's checks, the first failing one only.
  const submitRecord = async () => { alerted = ''; await page.click('input[name=submit1]'); };
  await submitRecord();
  check(alerted === '对不起,“编号”不能为空！', 'a required field is asked for');
  await page.fill('input[name=zd1]', '1234567');
  await submitRecord();
  check(alerted === '对不起,“编号”的有效长度为：6,8-10', 'a length outside the rule is refused');
  await page.fill('input[name=zd1]', '123456');
  await page.fill('input[name=zdmonth2]', '13');
  await submitRecord();
  check(alerted === '对不起,“月”的有效范围1-12。', 'a month of 13 is refused');
  await page.fill('input[name=zdmonth2]', '3');
  await page.fill('input[name=zdyear2]', '2005');
  await page.fill('input[name=zdday2]', '7');
  await page.fill('input[name=zd3]', '12a');
  await submitRecord();
  check(alerted === '对不起,“数量”必须为数字。', 'a number field takes numbers only');
  await page.fill('input[name=zd3]', ' 12 ');
  await Promise.all([page.waitForNavigation(), page.click('input[name=submit1]')]);
  await page.goto(base + '/Usr_infocust.asp?TableType=I&CurrentUsrID=1');
  const rows = await page.content();
  check(rows.includes('123456') && rows.includes('2005-03-07'), 'the record is saved in its stored form');
  // The fixed fields of a vehicle application, a customer and an asset.
  await page.goto(base + '/Usr_NewRow.asp?addoreditinfo=add&TableType=CAR&CurrentUsrID=-1');
  await page.fill('textarea[name=ApplyReason]', '   ');
  await submitRecord();
  check(alerted === '请填写申请事由', 'a reason of blanks is no reason');
  await page.fill('textarea[name=ApplyReason]', '出差');
  await page.fill('input[name=Sdate]', '明天');
  await submitRecord();
  check(alerted === '请输入正确的开始时间，时间输入格式为 YYYY-MM-DD HH:MM', 'a start that is no date is refused');
  await page.fill('input[name=Sdate]', '08:30');
  await page.fill('input[name=Edate]', '2005-1-1');
  await submitRecord();
  check(alerted === '请填写乘车人数', 'a time alone passes as a start; the persons are asked for');
  await page.fill('input[name=Persons]', '3人');
  await submitRecord();
  check(alerted === '乘车人数必须为数字', 'persons must be a number');
  await page.goto(base + '/Usr_NewRow.asp?addoreditinfo=add&UserName=&TableType=C');
  await page.fill('input[name=UserName]', 'a.b');
  await submitRecord();
  check(alerted.startsWith('客户账号含有非法字符！'), 'a point in an account is refused');
  await page.fill('input[name=UserName]', 'kh1');
  await page.fill('input[name=UserPassWord]', 'abc');
  await page.fill('input[name=PassWord]', 'abd');
  await submitRecord();
  check(alerted === '两次输入的密码不一致，请重新输入！', 'the two passwords must agree');
  check(await page.inputValue('input[name=UserPassWord]') === '' && await page.inputValue('input[name=PassWord]') === '',
        'a mismatch empties both password inputs');
  await page.goto(base + '/Usr_NewRow.asp?addoreditinfo=add&TableType=S');
  await page.click('input[name=rad] >> nth=1');
  check(await page.isVisible('#ToB') && !(await page.isVisible('#ToR')), 'the department owner shows its list');
  check(await page.inputValue('input[name=OwnerType]') === '2', 'and sets the owner kind');
  check(errors.length === 0, 'no script errors: ' + errors.join('; '));
} finally {
  await browser.close();
}
