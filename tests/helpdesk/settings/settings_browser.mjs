// Drives headless Chromium through the help-desk settings: the frame's
// four tabs switch without reloading and keep a page opened inside a tab,
// the request-type tree folds with its inner folds kept, and the template
// step form takes its handlers from the picker, a cancelled pick leaving
// them. Usage: node settings_browser.mjs <base> <password>
import { base, check, frameOf, launchBrowser, signInAsSa } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('dialog', async (d) => { await d.accept(); });
  await signInAsSa(page);

  // Three nested request types and one beside them.
  const save = async (parent, name) => {
    await page.request.post(base + '/HelpDesk/ReqTypeDo.asp',
      { form: { ReqTypeID: '', ParentID: String(parent), ReqTypeName: name, OrderNumber: '1', Remark: '' } });
  };
  const keyOf = async (name) => {
    const html = await (await page.request.get(base + '/HelpDesk/ReqTypeList.asp')).text();
    const m = html.match(new RegExp('id="Out(\\d+)i"[^>]*>&nbsp;' + name + '<'));
    return m ? m[1] : '';
  };
  await save(0, '硬件');
  const top = await keyOf('硬件');
  await save(top, '打印机');
  const middle = await keyOf('打印机');
  await save(middle, '卡纸');
  await save(0, '软件');
  const inner = await keyOf('卡纸');

  await page.goto(base + '/HelpDesk/InfoMain.asp');
  const cells = page.locator('#secTable td');
  check(await cells.count() === 4, 'four tabs');
  const shown = () => page.evaluate(() =>
    Array.from(document.getElementById('mainTable').tBodies).map((b) => b.style.display || 'shown'));
  check((await shown()).join() === 'shown,none,none,none', 'the customer fields tab is shown first');
  const tree = await frameOf(page, /\/ReqTypeList\.asp$/);
  const points = await frameOf(page, /\/QA_WorkStagList\.asp$/);
  await frameOf(page, /\/QA_FileModelList\.asp$/);
  await frameOf(page, /\/Usr_Table\.asp/);
  await cells.nth(1).click();
  check((await shown()).join() === 'none,shown,none,none', 'a click shows the request-type tab');
  check(await cells.nth(1).getAttribute('class') === 'sec2' && await cells.nth(0).getAttribute('class') === 'sec1',
    'the clicked tab looks selected');
  check(page.frames().includes(tree) && page.frames().includes(points), 'switching tabs reloads no frame');
  const box = await page.locator('#mainTable tbody:nth-of-type(2) iframe').boundingBox();
  check(box && box.height > 400, 'the shown tab fills the window (' + (box && box.height) + ')');

  // A page opened in a tab stays there across a switch.
  await cells.nth(2).click();
  await points.click('input[name=BtnClear]');
  await points.waitForURL(/QA_WorkStag\.asp\?AddOrEdit=add$/);
  await points.fill('input[name=StagName]', '受理');
  await cells.nth(3).click();
  await cells.nth(2).click();
  check(/QA_WorkStag\.asp\?AddOrEdit=add$/.test(points.url()) &&
    await points.inputValue('input[name=StagName]') === '受理', 'the form opened in the tab is still there');
  await points.fill('input[name=OrderNumber]', '1');
  await points.click('input[name=btnOK]');
  await points.waitForURL(/MessageBoxURL\.asp/);
  check((await points.locator('body').innerText()).includes('新建请求处理工作点成功'), 'the work point is saved');

  // Folding: the inner fold is kept while its outer branch folds and unfolds.
  await cells.nth(1).click();
  await tree.goto(base + '/HelpDesk/ReqTypeList.asp');
  const display = (key) => tree.evaluate((k) => document.getElementById('Out' + k + 's').style.display, key);
  const picture = (key) => tree.evaluate((k) => document.getElementById('Out' + k + 'i').getAttribute('src'), key);
  await tree.click('#Out' + middle + 'i');
  check(await display(middle) === 'none' && await picture(middle) === '../images/tree_CFolder.gif',
    'a click folds the middle branch and closes its folder');
  await tree.click('#Out' + top + 'i');
  check(await display(top) === 'none', 'the top branch folds');
  check(!(await tree.locator('#Out' + inner + 'i').isVisible()), 'folding the top hides everything below it');
  await tree.click('#Out' + top + 'i');
  check(await display(top) === '' && await picture(top) === '../images/tree_OFolder.gif', 'the top branch unfolds');
  check(await display(middle) === 'none', 'the middle branch kept its fold');
  await tree.hover('#Out' + top + 'i');
  check(await tree.evaluate((k) => document.getElementById('Out' + k + 'i').style.color, top) === 'red',
    'pointing colours the folder red');
  await tree.click('text=软件');
  check(await display(top) === '', 'a click on a name folds nothing');

  // The step form's handlers from the picker; a cancelled pick leaves them.
  await page.request.post(base + '/HelpDesk/QA_FileModelDo.asp',
    { form: { QAID: '', ModelName: '故障', OrderNumber: '1', IsDefault: '1', Remark: '' } });
  await page.goto(base + '/HelpDesk/QA_Model.asp?AddOrEdit=add&CurrentNumber=0&ModelID=1&ModelName=%E6%95%85%E9%9A%9C');
  check(await page.locator('#Radio2').isChecked() && await page.locator('#Radio8').isChecked(),
    'a new step starts on 禁止 and 全部完成继续');
  await page.click('#Button1');
  let picker = await frameOf(page, /PowerSelect\.asp/);
  await picker.selectOption('#SourceUser', { label: '李娜' });
  await picker.click('#bSone');
  await picker.click('#btnSave');
  await page.waitForFunction(() => document.form1.EmailTo.value !== '');
  const picked = await page.evaluate(() => [document.form1.EmailTo.value, document.form1.EmailToDis.value]);
  check(picked[0] === 'lina' && picked[1] === '李娜', 'the picker fills both fields (' + picked + ')');
  await page.click('#Button1');
  picker = await frameOf(page, /PowerSelect\.asp/);
  await picker.click('input[value=取消]');
  await page.waitForFunction(() => !document.querySelector('iframe[src*="PowerSelect"]'));
  const kept = await page.evaluate(() => [document.form1.EmailTo.value, document.form1.EmailToDis.value]);
  check(kept.join() === picked.join(), 'a cancelled pick leaves the fields (' + kept + ')');
  await page.click('input[name=btnOK]');
  await page.waitForURL(/MessageBoxURl\.asp/i);
  check((await page.locator('body').innerText()).includes('新建工作点成功'), 'the step is saved');
  // The box's own address names the list; only the path tells them apart.
  await Promise.all([page.waitForURL((u) => /\/QA_ModelDis\.asp$/.test(u.pathname)),
    page.locator('input[value="确定"]').click()]);
  check((await page.locator('body').innerText()).includes('故障流程定义'), 'the step list opens under the name');
  check((await page.locator('body').innerText()).includes('李娜'), 'the chart shows the handler');

  check(errors.length === 0, 'no script errors (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
