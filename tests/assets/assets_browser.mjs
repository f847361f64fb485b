// Drives headless Chromium from the asset form to the owner picker and
// back: the picker's department filter, the no-user entry, and a chosen
// user written into the form's owner fields.
// Usage: node assets_browser.mjs <base> <password>
import { base, check, launchBrowser, signInAsSa } from '../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const page = await (await browser.newContext()).newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  let alerted = '';
  page.on('dialog', async (d) => { alerted = d.message(); await d.accept(); });
  await signInAsSa(page);

  await page.goto(base + '/Usr_NewRow.asp?addoreditinfo=add&TableType=S');
  await page.click('input[name=rad] >> nth=0');
  check(await page.isVisible('#button4'), 'the owner kind 员工 shows the picker button');
  const pick = async () => {
    await page.click('#button4');
    const frame = await (await page.waitForSelector('iframe[src*="AssetPeopleSelect.asp"]')).contentFrame();
    await frame.waitForSelector('#SourceUser option');
    return frame;
  };

  let picker = await pick();
  const everyone = await picker.locator('#SourceUser option').count();
  check(await picker.locator('#SourceUser option').first().textContent() === '不选择用户',
    'the no-user entry comes first');
  // 技术部 lists its own users only, not those of the groups below it.
  await picker.selectOption('#DepartMentID', { label: '技术部' });
  const tech = await picker.locator('#SourceUser option').allTextContents();
  check(tech[0] === '不选择用户' && tech.includes('赵磊') && !tech.includes('孙浩'),
    'a department shows exactly its own users: ' + tech.join(','));
  await picker.selectOption('#DepartMentID', 'ALL');
  check(await picker.locator('#SourceUser option').count() === everyone, 'all departments again lists everyone');
  alerted = '';
  await picker.click('#btnSave');
  check(alerted === '请选择用户！', 'OK without a choice asks for a user');
  await picker.selectOption('#SourceUser', { label: '孙浩' });
  await picker.click('#btnSave');
  await page.waitForSelector('iframe[src*="AssetPeopleSelect.asp"]', { state: 'detached' });
  check(await page.inputValue('#UserName') === 'sunhao' && await page.inputValue('#UserNameDis') === '孙浩',
    'the chosen user fills the owner fields');

  picker = await pick();
  await picker.dblclick('#SourceUser option >> nth=0');
  await page.waitForSelector('iframe[src*="AssetPeopleSelect.asp"]', { state: 'detached' });
  check(await page.inputValue('#UserName') === '0' && await page.inputValue('#UserNameDis') === '不选择用户',
    'a double-click on the no-user entry returns 0 and 不选择用户');

  picker = await pick();
  await picker.click('#btnCancle');
  await page.waitForSelector('iframe[src*="AssetPeopleSelect.asp"]', { state: 'detached' });
  check(await page.inputValue('#UserName') === '0', 'cancel leaves the owner fields as they were');
  check(errors.length === 0, 'no script errors: ' + errors.join('; '));
} finally {
  await browser.close();
}
