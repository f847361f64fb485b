// Drives headless Chromium through the employee borrowing query on the
// sample data: the borrower dialog's department filter and moves, the
// exact text it hands back, names that are script and markup characters
// arriving unchanged, and the query page filling and posting form1.
// Usage: node query_browser.mjs <base> <password>
import { answerDialogs, base, check, frameOf, launchBrowser, signInAsSa } from '../../e2e/browser.mjs';

const odd = 'a"b\'#</script>';
const browser = await launchBrowser();
try {
  const page = await (await browser.newContext()).newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const boxes = answerDialogs(page);
  await signInAsSa(page);

  // A colleague whose name holds quotes, "#" and a closing script tag.
  await page.goto(base + '/PeopleInfor.asp?AddOrEdit=add');
  await page.fill('input[name=UserName]', 'odd_name');
  await page.fill('input[name=TureName]', odd);
  await page.selectOption('select[name=DepartMentID]', { label: '行政部' });
  const position = await page.locator('select[name=Duty] option').nth(1).getAttribute('value');
  await page.selectOption('select[name=Duty]', position);
  await Promise.all([page.waitForNavigation(), page.click('input[name=btnOK]')]);
  check((await page.content()).includes('新建用户信息成功'), 'the colleague is saved (' + (await page.locator('body').innerText()).slice(0, 200) + ')');

  await page.goto(base + '/book/BOOK_UserSearch.asp');
  await page.click('input[name=btnSearch]');
  const dialog = await frameOf(page, /Book_SearchTJ\.asp/i);
  const options = (id) => dialog.evaluate((i) => Array.from(document.getElementById(i).options)
    .map((o) => o.value.split('#')[0] + '=' + o.text), id);
  check((await options('SourceUser')).includes('odd_name=' + odd), 'a name arrives unchanged in the waiting list (' + (await options('SourceUser')).join(' ') + ')');
  check(!(await options('SourceUser')).some((o) => o.startsWith('majun=')), 'departed staff are not offered');
  await dialog.selectOption('select[name=DepartMentID]', { label: '行政部' });
  const admin = await options('SourceUser');
  check(admin.length === 3 && admin.every((o) => /^(lina|wangfang|odd_name)=/.test(o)),
    'the department shows its own staff (' + admin.join(',') + ')');
  await dialog.click('input[name=bSone]');
  check(boxes.messages.pop() === '请选择要增加的用户！', 'a move without a pick is refused');
  await dialog.selectOption('select[name=SourceUser]', 'odd_name');
  await dialog.click('input[name=bSone]');
  check((await options('TargetUser')).join() === 'odd_name=' + odd, 'the name arrives unchanged in the chosen list');
  await dialog.selectOption('select[name=DepartMentID]', 'ALL');
  check(!(await options('SourceUser')).some((o) => o.startsWith('odd_name=')), 'a chosen user stays out of the waiting list');
  await dialog.click('input[name=bSAll]');
  const all = await options('TargetUser');
  check(new Set(all.map((o) => o.split('=')[0])).size === all.length, 'moves keep the accounts unique');
  await dialog.click('input[name=bDSAll]');
  check((await options('TargetUser')).length === 0, '<< empties the chosen list');
  await dialog.click('input[name=btnSave]');
  check(boxes.messages.pop() === '请选择用户！', 'nobody chosen is refused');
  for (const account of ['wangfang', 'zhangwei']) {
    await dialog.selectOption('select[name=SourceUser]', account);
    await dialog.click('input[name=bSone]');
  }
  await dialog.selectOption('select[name=Stag]', '4');
  await Promise.all([page.waitForNavigation(), dialog.click('input[name=btnSave]')]);
  const text = await page.locator('body').innerText();
  check(text.includes('王芳【wangfang】') && text.includes('未还') && !text.includes('已还'),
    'the chosen borrowers\' lent records are listed');
  check(await page.inputValue('form[name=searchform] input[name=UserName]') === "'wangfang','zhangwei'",
    'the footer carries the accounts');
  check(await page.inputValue('form[name=searchform] input[name=Status]') === '4', 'and the state');

  // The exact hand-back, from a dialog opened after the page's hook is set.
  await page.evaluate(() => {
    window.pickerOpen('Book_SearchTJ.asp', { width: 465, height: 380 }, (v) => { window.__handBack = v; });
  });
  const again = await frameOf(page, /Book_SearchTJ\.asp/i);
  // At load the waiting entries carry their department: "lina#2".
  for (const account of ['lina', 'odd_name']) {
    await again.evaluate((a) => {
      const list = document.getElementById('SourceUser');
      list.selectedIndex = Array.from(list.options).findIndex((o) => o.value.split('#')[0] === a);
    }, account);
    await again.click('input[name=bSone]');
  }
  await again.selectOption('select[name=Stag]', '5');
  await again.click('input[name=btnSave]');
  await page.waitForFunction(() => window.__handBack !== undefined);
  check(await page.evaluate(() => window.__handBack) === "'lina','odd_name'$#@&!'李娜','" + odd + "'$#@&!5",
    'the dialog hands back accounts, names and state');
  await page.evaluate(() => {
    window.__handBack = 'none';
    window.pickerOpen('Book_SearchTJ.asp', { width: 465, height: 380 }, (v) => { window.__handBack = v; });
  });
  const third = await frameOf(page, /Book_SearchTJ\.asp/i);
  await third.click('input[name=btnCancle]');
  await page.waitForFunction(() => window.__handBack !== 'none');
  check(await page.evaluate(() => window.__handBack) === undefined, '取消 hands back nothing');
  check(errors.length === 0, 'no script errors (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
