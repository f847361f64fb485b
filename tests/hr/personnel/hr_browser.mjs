// Drives headless Chromium through the personnel dictionaries' tab frame:
// the add and edit forms of an editor refuse what their checks refuse and
// save inside their own tab, and a tab switch keeps what was typed.
// Usage: node hr_browser.mjs <base> <password>
import { base, check, launchBrowser, frameOf, signInAsSa } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const page = await (await browser.newContext({ viewport: { width: 1366, height: 768 } })).newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('dialog', (d) => d.accept());
  await signInAsSa(page);

  await page.goto(base + '/hr/hr_DMain.asp');
  const places = await frameOf(page, /HR_DictionaryEdit\.asp\?CurrentType=1$/);
  // The browser's check answers with a box before anything is sent; a
  // form it lets through would leave the page instead.
  const refused = async (frame, form, button) => {
    const box = page.waitForEvent('dialog').then((d) => d.message(), () => undefined);
    // The forms stand inside the table, so their fields are theirs by
    // association rather than by nesting.
    await frame.evaluate(([f, b]) => Array.from(document.forms[f].elements)
      .find((e) => e.type === 'submit' && e.value === b).click(), [form, button]);
    return box;
  };
  check(await refused(places, 'frmAdd', '增加') === '请填写名称', 'the add row asks for a name');
  await places.fill('#TypeNameA', '广东');
  await places.fill('#OrderNumberA', 'abc');
  check(await refused(places, 'frmAdd', '增加') === '请输入合法序号，序号必须是数字形式。', 'and a numeric order');
  await places.fill('#OrderNumberA', '-1');
  check(await refused(places, 'frmAdd', '增加') === '请输入合法序号，序号不能为负数。', 'and one not below 0');
  await places.fill('#OrderNumberA', '5');
  await Promise.all([places.waitForNavigation(), places.click('input[value=增加]')]);
  check((await places.content()).includes('>广东</td>'), 'the new entry is listed in its tab');

  // The entry's edit row.
  await Promise.all([places.waitForNavigation(), places.click('a[href*="HRID="][title=修改] >> nth=-1')]);
  check(await places.locator('input[value=改]').count() === 1, 'the row opens for editing');
  await places.fill('#TypeName', '');
  check(await refused(places, 'modi', '改') === '请填写名称', 'the edit row asks for a name');
  await places.fill('#TypeName', '广东省');
  await Promise.all([places.waitForNavigation(), places.click('input[value=改]')]);
  const edited = await places.content();
  check(edited.includes('>广东省</td>') && !edited.includes('value="改"'), 'the change is saved and the row closes');

  // What was typed stays through a tab switch.
  await places.fill('#TypeNameA', '还没保存');
  await page.click('#secTable td >> nth=1');
  const shown = await page.evaluate(() => Array.from(document.getElementById('mainTable').tBodies).map((b) => b.style.display));
  check(shown.join() === 'none,,none,none', 'tab 1 shows alone (' + shown + ')');
  await page.click('#secTable td >> nth=0');
  check(await places.inputValue('#TypeNameA') === '还没保存', 'tab 0 keeps the typed name');
  const frameHeight = await page.evaluate(() => document.querySelector('#mainTable iframe').getBoundingClientRect().height);
  check(frameHeight > 500, 'the editor fills the tab (' + frameHeight + ')');

  check(errors.length === 0, 'no script errors (' + errors.join(' | ') + ')');
} finally {
  await browser.close();
}
