// Drives headless Chromium through the department tree and the folder
// administration: departments and folders whose names need encoding are
// added through their forms, the tree script draws them as typed, the
// collapse and expand buttons and a folder's toggle work, and the delete
// links hand the whole name on. Usage: node departments_browser.mjs <base> <password>
import { base, password, check, launchBrowser, menuOf, raises } from '../../e2e/browser.mjs';

const oddName = 'R&D "<b>\'';

const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));

  await page.goto(base + '/login.asp');
  await page.fill('input[name=username]', 'sa');
  await page.fill('input[name=password]', password);
  await page.click('input[name=btnlogin]');
  await page.waitForURL(/\/main\.asp$/);

  // A top-level department with an odd name, then one below it.
  await page.goto(base + '/Department.asp?AddOrEdit=add&ParentID=0');
  await page.fill('input[name=DepartName]', oddName);
  await page.fill('input[name=OrderNumber]', '1');
  await page.click('input[name=btnOK]');
  await page.waitForURL(/MessageBoxURL\.asp/);
  check((await page.content()).includes('新建部门成功'), 'the department form saves a new department');
  await page.goto(base + '/DepartMentlist.asp');
  const top = page.locator('div.ftTree').getByText(oddName, { exact: false });
  check(await top.count() === 1, 'the tree shows the name as typed');

  const addLink = page.locator('a[href^="Department.asp?AddOrEdit=add&ParentID="]').nth(1);
  await addLink.click();
  await page.waitForURL(/Department\.asp\?AddOrEdit=add/);
  check(await page.getByText('新建(' + oddName + ')子部门').count() === 1, 'the add icon opens the form under the department');
  // The browser check refuses a negative order number.
  await page.fill('input[name=DepartName]', '下级');
  await page.fill('input[name=OrderNumber]', '-3');
  page.once('dialog', (d) => d.dismiss());
  const alerted = await raises(page, () => page.click('input[name=btnOK]'));
  check(alerted === '请输入合法部门序号，部门序号不能为负数。', 'a negative order number is refused in the browser');
  await page.fill('input[name=OrderNumber]', '0');
  await page.click('input[name=btnOK]');
  await page.waitForURL(/MessageBoxURL\.asp/);

  await page.goto(base + '/DepartMentlist.asp');
  const child = page.locator('div.ftTree').getByText('下级');
  check(await child.isVisible(), 'the tree starts fully open');
  await page.waitForLoadState('load');
  const broken = await page.evaluate(() =>
    [...document.images].filter((i) => !i.complete || i.naturalWidth === 0).map((i) => i.src));
  check(broken.length === 0, 'every picture of the tree loads (' + broken.join(', ') + ')');
  await page.click('input[value=" 隐藏树形结构"]');
  check(!(await child.isVisible()), 'collapsing leaves only the first level in view');
  check(await top.isVisible(), 'the first level stays in view');
  await page.click('input[value=" 展开树形结构"]');
  check(await child.isVisible(), 'expanding opens every folder again');

  await page.locator('a[href^="DelDepartMent.asp"]').first().click();
  await page.waitForURL(/DelDepartMent\.asp/);
  check(await page.inputValue('input[name=DepartName]') === oddName, 'the delete link hands the whole name on');

  // The menus mark sa as a catalogue administrator.
  await page.goto(base + '/main.asp');
  await menuOf(page);
  await page.goto(base + '/CatLog.asp?AddOrEdit=add&ParentID=0');
  await page.fill('input[name=CatName]', oddName);
  await page.fill('input[name=OrderNumber]', '1');
  await page.click('input[name=btnOK]');
  await page.waitForURL(/MessageBoxURL\.asp/);
  await page.goto(base + '/CatlogListWait.asp');
  await page.waitForURL(/\/CatlogList\.asp$/);
  const folderLine = page.locator('font[color=red]', { hasText: oddName });
  check(await folderLine.count() === 1, 'the folder tree shows the name as typed');
  const picture = page.locator('img.Outline').first();
  const id = await picture.getAttribute('id');
  await page.locator(`a[href^="CatLog.asp?AddOrEdit=add&ParentID=${id.slice(3, -1)}"]`).first().click();
  await page.waitForURL(/CatLog\.asp\?AddOrEdit=add/);
  await page.fill('input[name=CatName]', '子目录一');
  await page.fill('input[name=OrderNumber]', '1');
  await page.click('input[name=btnOK]');
  await page.waitForURL(/MessageBoxURL\.asp/);
  await page.goto(base + '/CatlogList.asp');
  const sub = page.getByText('子目录一');
  check(await sub.isVisible(), 'a new sub-folder shows in its open branch');
  await page.locator('img.Outline').first().click();
  check(!(await sub.isVisible()), 'clicking the folder picture closes its branch');
  check((await page.locator('img.Outline').first().getAttribute('src')).endsWith('tree_CFolder.gif'), 'the closed branch shows the closed folder');
  await page.locator('img.Outline').first().click();
  check(await sub.isVisible(), 'a second click opens it again');

  check(errors.length === 0, 'no script error (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
