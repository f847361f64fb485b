// Drives headless Chromium through the tools pane: the tab buttons swap the
// inner frames and play the click sound, a shortcut opens in the work area,
// F5 is swallowed; the web-link panel's bar with a tall column scrolls by
// one step and opens its maintenance window; the user groups are added and
// filled through their windows; the video call refuses a "NONE" entry.
// Usage: node tools_browser.mjs <base> <password>
import { base, password, check, becomes, clickToClose, launchBrowser, frameOf, signInAsSa } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  const watch = (p) => p.on('pageerror', (e) => errors.push(p.url() + ': ' + e.message));
  watch(page);
  context.on('page', watch);
  const alerts = [];
  context.on('page', (p) => p.on('dialog', async (d) => { alerts.push(d.message()); await d.accept(); }));
  page.on('dialog', async (d) => { alerts.push(d.message()); await d.accept(); });
  await signInAsSa(page);

  // List mode: the pane holds the list frame and its refresher.
  const side = await context.newPage();
  await side.goto(base + '/QQGroup.asp?GroupType=depart');
  await side.close();

  const left = await frameOf(page, /\/left\.asp/i);
  await left.click('text=个人工具');
  const pane = await frameOf(page, /Toolsmain\.asp/);
  await pane.waitForFunction(() => document.querySelectorAll('#tempDiv iframe').length === 2);
  check(true, 'list mode shows the list and its refresher');
  await pane.click('#b2');
  await pane.waitForFunction(() => document.querySelectorAll('#tempDiv iframe').length === 1);
  const state = await pane.evaluate(() => ({
    b1: document.getElementById('b1').className, b2: document.getElementById('b2').className,
    sound: document.getElementById('psd').src, frame: document.querySelector('#tempDiv iframe').src,
  }));
  check(state.b1 === 'but-s' && state.b2 === 'butdown-s', 'b2 is pressed and b1 raised (' + state.b1 + ',' + state.b2 + ')');
  check(state.sound.endsWith('sound/02.wav'), 'the click sound is set (' + state.sound + ')');
  check(state.frame.endsWith('VideoGroupList.asp'), 'the media menu fills the panel');
  await pane.click('#b2');
  check(await pane.evaluate(() => document.getElementById('b2').className) === 'butdown-s', 'b2 stays pressed');
  await pane.click('#b1');
  await pane.waitForFunction(() => document.querySelectorAll('#tempDiv iframe').length === 2);
  check(true, 'b1 brings the refresher back');

  await pane.click('text=记事簿');
  await frameOf(page, /OA_NotePad\.asp/i);
  check(true, 'a shortcut opens in the work area');
  const swallowed = await pane.evaluate(() => {
    const f5 = new KeyboardEvent('keydown', { keyCode: 116, bubbles: true, cancelable: true });
    const ctrl = new KeyboardEvent('keydown', { key: 'r', ctrlKey: true, bubbles: true, cancelable: true });
    const plain = new KeyboardEvent('keydown', { key: 'a', bubbles: true, cancelable: true });
    document.body.dispatchEvent(f5);
    document.body.dispatchEvent(ctrl);
    document.body.dispatchEvent(plain);
    return [f5.defaultPrevented, ctrl.defaultPrevented, plain.defaultPrevented];
  });
  check(swallowed[0] && swallowed[1] && !swallowed[2], 'F5 and Ctrl keys are swallowed, others pass (' + swallowed + ')');

  // Web links: enough for a column taller than a small panel.
  for (let i = 1; i <= 8; i++) {
    await page.request.post(base + '/OA_WebLinkEdit.asp', {
      form: { submit: '加', RecordType: '0', LinkTitle: '链接' + i, LinkURL: 'http://example.com/' + i, DestWindow: '1' },
    });
  }
  const links = await context.newPage();
  await links.setViewportSize({ width: 200, height: 300 });
  await links.goto(base + '/WebLink.asp');
  await links.waitForFunction(() => typeof menubarsum !== 'undefined' && menubarsum === 1);
  const before = await links.evaluate(() => ({
    down: document.getElementById('downlayer0Div').offsetLeft, top: document.getElementById('iconlayer0Div').offsetTop,
    // The anchors of the links added here; the sample's company links stand beside them.
    count: [...document.querySelectorAll('#iconlayer0Div a')].filter((a) => /example\.com\/\d$/.test(a.href)).length,
  }));
  check(before.count === 16, 'each link has its icon and caption anchors (' + before.count + ')');
  check(before.down > 0 && before.top === 22, 'a tall column shows the down arrow (' + JSON.stringify(before) + ')');
  const arrow = await links.locator('#downlayer0Div img').boundingBox();
  await links.mouse.move(arrow.x + 8, arrow.y + 8);
  await links.mouse.down();
  await links.mouse.up();
  await links.waitForFunction(() => document.getElementById('iconlayer0Div').offsetTop === 22 - 60);
  check(true, 'one press scrolls the column by 60 pixels');
  const [editor] = await Promise.all([links.waitForEvent('popup'), links.click('text=链接维护')]);
  await editor.waitForLoadState();
  check(/OA_WebLinkTab\.asp/.test(editor.url()), 'the maintenance page opens in a window of its own');
  await editor.close();
  await links.close();

  // User groups: add one through the form window, then fill it.
  const groups = await context.newPage();
  await groups.goto(base + '/QQGroup.asp?GroupType=user');
  const [form] = await Promise.all([groups.waitForEvent('popup'), groups.click('input[value=增加]')]);
  await form.waitForLoadState();
  await form.fill('input[name=GroupName]', '测试组');
  await form.fill('input[name=OrderNumber]', '1');
  // The answer alerts, closes the window and reloads the group page.
  await Promise.all([groups.waitForEvent('load'), clickToClose(form, form, 'input[name=btnAdd]')]);
  check(alerts.includes('添加组成功'), 'the add alerts its success');
  check(await becomes(groups.locator('td.mouse', { hasText: '测试组' })), 'the group page shows the new group');
  await groups.click('#bSone');
  check(alerts.includes('请选择要增加的用户！'), 'moving without a choice asks for a user');
  await groups.click('#btnSave[value=" 确 定 "]');
  check(alerts.includes('请选择用户！'), 'OK without members asks for users');
  const first = await groups.evaluate(() => document.admin.SourceUser.options[0].value.split('#')[0]);
  await groups.selectOption('#SourceUser', { index: 0 });
  await groups.click('#bSone');
  await groups.selectOption('#SourceUser', { index: 0 });
  await groups.click('#bSone');
  const chosen = await groups.evaluate(() => Array.from(document.admin.TargetUser.options).map((o) => o.value));
  check(chosen.length === 2 && chosen[0] === first, 'two users moved in list order (' + chosen + ')');
  await Promise.all([groups.waitForEvent('load'), groups.click('#btnSave[value=" 确 定 "]')]);
  const saved = await groups.evaluate(() => Array.from(document.admin.TargetUser.options).map((o) => o.value));
  check(saved.length === 2 && chosen.every((a) => saved.includes(a)), 'the saved members come back (' + saved + ')');
  const offered = await groups.evaluate(() => Array.from(document.admin.SourceUser.options).map((o) => o.value.split('#')[0]));
  check(!offered.some((a) => saved.includes(a)), 'members are no longer offered');
  await groups.close();

  // The video call: the first entry is a department.
  const call = await context.newPage();
  await call.goto(base + '/WebMeeting.asp');
  await call.click('#CallToBtn');
  check(alerts.includes('对不起，您所呼叫的用户没有设置 IP地址或机器名'), 'calling a department is refused');
  await call.close();

  check(errors.length === 0, 'no script error (' + errors.join(' | ') + ')');
} finally {
  await browser.close();
}
