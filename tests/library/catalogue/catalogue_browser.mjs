// Drives headless Chromium through the library catalogue: the types
// editor's two forms and their checks, the material form's checks in
// their order, tick-and-delete on the list with the select-all box
// following the row boxes, the condition dialog handing its fields to the
// list, and the delete page refused when a picture loads it.
// Usage: node catalogue_browser.mjs <base> <password>
import { answerDialogs, base, check, frameOf, launchBrowser, loadsAgain, signInAsSa } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const page = await (await browser.newContext()).newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const boxes = answerDialogs(page);
  await signInAsSa(page);

  // The types editor: the add form and the edit form, each checked first.
  await page.goto(base + '/book/Book_DictionaryEdit.asp');
  await page.click('input[value=增加]');
  check(boxes.last() === '请填写名称', 'an empty type name is refused in the browser');
  await page.fill('input[name=TypeNameA]', '图书');
  await page.fill('input[name=OrderNumberA]', 'abc');
  await page.click('input[value=增加]');
  check(boxes.last() === '请输入合法序号，序号必须是数字形式。', 'an order that is no number is refused');
  await page.fill('input[name=OrderNumberA]', '1');
  await Promise.all([page.waitForNavigation(), page.click('input[value=增加]')]);
  await page.fill('input[name=TypeNameA]', '期刊');
  await page.fill('input[name=OrderNumberA]', '2');
  await Promise.all([page.waitForNavigation(), page.click('input[value=增加]')]);
  let text = await page.locator('body').innerText();
  check(text.indexOf('图书') >= 0 && text.indexOf('图书') < text.indexOf('期刊'), 'the types are listed by order number');
  await Promise.all([page.waitForNavigation(), page.locator('a[title=修改]').nth(1).click()]);
  await page.fill('input[name=TypeName]', '');
  await page.click('input[value=改]');
  check(boxes.last() === '请填写名称', 'the edit row checks its name');
  await page.fill('input[name=TypeName]', '期刊杂志');
  await page.fill('input[name=OrderNumber]', '-3');
  await page.click('input[value=改]');
  check(boxes.last() === '请输入合法序号，序号不能为负数。', 'the edit row checks its order');
  await page.fill('input[name=OrderNumber]', '2');
  await Promise.all([page.waitForNavigation(), page.click('input[value=改]')]);
  text = await page.locator('body').innerText();
  check(text.includes('期刊杂志') && (await page.locator('input[name=TypeName]').count()) === 0,
    'the change is saved and no row stays open');

  // The material form: type, then name, then the count.
  await page.goto(base + '/book/Book_infor.asp?AddOrEdit=add');
  await page.click('input[name=btnOK]');
  check(boxes.last() === '请选择资料类别。', 'the type is asked for first');
  check(await page.evaluate(() => document.activeElement.name) === 'TypeID', 'the focus goes to the type list');
  await page.selectOption('select[name=TypeID]', { label: '图书' });
  await page.click('input[name=btnOK]');
  check(boxes.last() === '请填写资料名称。', 'then the name');
  await page.fill('input[name=BookName]', '浏览器<测试>');
  await page.fill('input[name=Number]', 'x');
  await page.click('input[name=btnOK]');
  check(boxes.last() === '资料数量必须是数字。', 'then the count');
  check(await page.evaluate(() => document.activeElement.name) === 'Number', 'the focus goes to the count');
  await page.fill('input[name=Number]', '3');
  await Promise.all([page.waitForURL(/MessageBoxURL\.asp/i), page.click('input[name=btnOK]')]);
  check((await page.locator('body').innerText()).includes('新建资料信息成功'), 'the save answers in the message box');
  // The box's own address names the list; only the path tells them apart.
  await Promise.all([page.waitForURL((u) => /\/Book_List\.asp$/i.test(u.pathname)),
    page.locator('input[value="确定"]').click()]);
  check((await page.locator('body').innerText()).includes('浏览器<测试>'), 'the box leads back to the list');

  // Materials 2 to 30 through the save, then all but 1, 7, 12 and 30 deleted.
  const typeId = await page.evaluate(async () => {
    const r = await fetch('BOOK_SearCondition.asp');
    const m = /<option value="(\d+)">图书<\/option>/.exec(await r.text());
    return m ? m[1] : '';
  });
  for (let i = 2; i <= 30; i++) {
    await page.request.post(base + '/book/BOOK_InforDo.asp', {
      form: { BOID: '', TypeID: typeId, BookName: 'm' + i, Number: '2', Status: '1' },
    });
  }
  const gone = [];
  for (let i = 2; i <= 29; i++) if (i !== 7 && i !== 12) gone.push(i);
  await page.request.get(base + '/book/Book_listDel.asp?dellist=' + gone.join('*'));

  await page.goto(base + '/book/Book_List.asp');
  await page.click('input[value="删除选中项"]');
  check(boxes.last() === '没有选择删除项', 'a delete without ticked rows is refused');
  const ticked = (id) => page.evaluate((n) => document.searchform.elements[n].checked, id);
  for (const k of [7, 12, 30]) await page.click('#check' + k);
  check(!(await ticked('clickall')), 'select-all stays unticked while a row is not');
  await page.click('#check1');
  check(await ticked('clickall'), 'ticking the last row ticks select-all');
  await page.click('#check12');
  check(!(await ticked('clickall')), 'unticking a row unticks select-all');
  await page.click('input[name=clickall]');
  check(await ticked('check12') && await ticked('check1') && await ticked('clickall'), 'select-all ticks every row');
  await page.click('input[name=clickall]');
  check(!(await ticked('check7')) && !(await ticked('clickall')), 'and unticks them');
  for (const k of [30, 7, 12]) await page.click('#check' + k);
  boxes.dismissNext();
  await page.click('input[value="删除选中项"]');
  check(boxes.last() === '确实要删除选中项吗？', 'the delete asks first');
  check(await page.evaluate(() => document.searchform.dellist.value) === '7*12*30', 'the keys go in the rows\' order');
  check(/Book_List\.asp/i.test(page.url()), 'declining deletes nothing');
  await loadsAgain(page, () => page.click('input[value="删除选中项"]'));
  check(/Book_List\.asp$/i.test(page.url()), 'the list comes back');
  text = await page.locator('body').innerText();
  check(!text.includes('m30') && !text.includes('m7') && text.includes('浏览器<测试>'), 'the ticked materials are deleted');

  // A picture that names the delete page deletes nothing.
  await page.evaluate(() => new Promise((done) => {
    const img = document.createElement('img');
    img.onload = img.onerror = done;
    img.src = 'Book_listDel.asp?dellist=1';
    document.body.appendChild(img);
  }));
  await page.reload();
  check((await page.locator('body').innerText()).includes('浏览器<测试>'), 'the delete loaded as a picture is refused');

  // The condition dialog: closing hands back nothing, 确定 searches.
  await page.request.post(base + '/book/BOOK_InforDo.asp', {
    form: { BOID: '', TypeID: typeId, BookName: '管理学', Author: '王五', Number: '1', Status: '2' },
  });
  await page.reload();
  await page.click('input[name=btnSearch]');
  let dialog = await frameOf(page, /BOOK_SearCondition\.asp/i);
  // The dialog goes within the click, which returns only once a page it
  // started has begun to load.
  await dialog.click('input[value="关闭"]');
  await page.waitForFunction(() => !document.querySelector('iframe'));
  check(/Book_List\.asp$/i.test(page.url()) && page.frames().length === 1, 'closing the dialog posts nothing');
  await page.click('input[name=btnSearch]');
  dialog = await frameOf(page, /BOOK_SearCondition\.asp/i);
  await dialog.fill('input[name=Author]', '王');
  await dialog.selectOption('select[name=Status]', '2');
  await dialog.selectOption('select[name=TypeID]', typeId);
  await Promise.all([page.waitForNavigation(), dialog.click('input[value="确定"]')]);
  text = await page.locator('body').innerText();
  check(text.includes('管理学') && !text.includes('浏览器<测试>'), 'the dialog\'s criteria give the list');
  const carried = decodeURIComponent(await page.inputValue('input[name=searchcondation]')).replace(/\+/g, ' ');
  check(carried === 'TypeID=' + typeId + '&Status=2&Author=王', 'the list carries the dialog\'s criteria (' + carried + ')');
  check(errors.length === 0, 'no script errors (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
