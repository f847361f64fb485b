// Drives headless Chromium through the dispatch desk on the sample data:
// a vehicle picked in the picker's window and dispatched, the picker's
// refusal without a pick, the withdrawal, the cancel's confirmation, the
// usage report's panels and its dialog's date checks and hand-back, and the
// photo window fitted around the photo.
// Usage: node dispatch_browser.mjs <base> <password>
import { base, becomes, check, clickToClose, frameOf, launchBrowser, loadsAgain, signInAsSa } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  const alerts = [];
  let answer = true;
  const watch = (p) => {
    p.on('pageerror', (e) => errors.push(e.message));
    p.on('dialog', async (d) => {
      alerts.push(d.message());
      if (answer) await d.accept(); else await d.dismiss();
    });
  };
  watch(page);
  await signInAsSa(page);

  const desk = base + '/car/Car_DisPatch.asp?action=dosearch';
  await page.goto(desk);
  const row = () => page.locator('tr', { hasText: '王芳' });
  check((await row().innerText()).includes('待调度'), 'the waiting application shows 待调度');

  // The picker's window: no pick is refused, a pick is dispatched.
  let [picker] = await Promise.all([context.waitForEvent('page'), row().locator('input[value=" 派车 "]').click()]);
  watch(picker);
  let frame = await frameOf(picker, /Car_ListShort\.asp/);
  await frame.waitForSelector('input[name=RADIO]');
  alerts.length = 0;
  await frame.click('input[value=" 选择 "]');
  check(alerts.pop() === '请选择车辆' && !picker.isClosed(), 'choosing without a vehicle is refused');
  await frame.locator('tr', { hasText: '京B·62F19' }).locator('input[name=RADIO]').check();
  const reloaded = page.waitForEvent('load');
  await clickToClose(picker, frame, 'input[value=" 选择 "]');
  await reloaded;
  check(picker.isClosed(), 'the picker closes after its choice');
  check((await row().innerText()).includes('京B·62F19'), 'the desk shows the dispatched vehicle');

  // The withdrawal.
  await Promise.all([page.waitForEvent('load'), row().locator('input[value="收回车辆"]').click()]);
  check((await row().innerText()).includes('待调度'), 'the withdrawal leaves the application waiting');

  // Cancelling asks first; declining keeps the application.
  answer = false;
  alerts.length = 0;
  await row().locator('input[value="删除申请"]').click();
  // The confirm runs inside the click's own handler: declined, it has
  // already left the page as it was.
  check(alerts.pop() === '取消申请会删除申请审批记录\n\n确实要取消申请吗？', 'cancelling asks first');
  check(await row().count() === 1 && /Car_DisPatch\.asp\?action=dosearch/i.test(page.url()), 'declining keeps the application');
  answer = true;
  // The delete sends the desk back to its own address.
  await loadsAgain(page, () => row().locator('input[value="删除申请"]').click());
  check(await row().count() === 0, 'agreeing cancels the application and returns to the desk');

  // The usage report: a vehicle's panel opens and closes.
  await page.goto(base + '/car/Car_UseInfo.asp');
  const folder = page.locator('a[href^="javascript:ChangeDis"]').first();
  const panel = page.locator('tr[id^=Status]').first();
  check(!(await panel.isVisible()), 'a panel starts closed');
  // The folder is a javascript: link, which runs after its click returns.
  await folder.click();
  check(await becomes(panel) && (await panel.innerText()).includes('校园招聘宣讲会'), 'the panel opens on its use records');
  check((await folder.locator('img').getAttribute('src')).endsWith('tree_OFolder.gif'), 'the open folder shows');
  await folder.click();
  check(await becomes(panel, 'hidden'), 'the panel closes again');

  // The usage dialog checks its dates and hands its condition back.
  await page.click('input[name=btnSearch]');
  let dialog = await frameOf(page, /car_UseCondition\.asp/);
  await dialog.fill('input[name=SDate]', 'abc');
  alerts.length = 0;
  await dialog.click('input[name=button]');
  check(alerts.pop() === '请输入正确的的起始时间', 'a start that is no date is refused');
  await dialog.fill('input[name=SDate]', '2020-1-1');
  await dialog.fill('input[name=EDate]', '2020-13-1');
  await dialog.click('input[name=button]');
  check(alerts.pop() === '请输入正确的结束时间', 'an end that is no date is refused');
  await dialog.fill('input[name=EDate]', '2020-2-1');
  await dialog.fill('input[name=CodeNumber]', '京A');
  await Promise.all([page.waitForEvent('load'), dialog.click('input[name=button]')]);
  const report = await page.locator('body').innerText();
  check(report.includes('自 2020-1-1 至 2020-2-1 的用车记录') && report.includes('京A·8D352') && !report.includes('京B·62F19'),
        'the dialog condition comes back into the report');

  // A photo, then its window fitted around it.
  await page.goto(base + '/car/car_Infor.asp?AddOrEdit=edit&OAID=1');
  const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAMgAAABkCAIAAABM5OhcAAABb0lEQVR4nO3OAQkAMQDEsEp/KZMyaW9icFAKERC+c5PnmA+ixHwQJeaDKDEfRIn5IErMB1FiPogS80GUmA+ixHwQJeaDKDEfRIn5IErMB1FiPogS80GUmA+ixHwQJeaDKDEfRIn5IErMB1FiPogS80GUmA+ixHwQJeaDKDEfRIn5IErMB1FiPogS80GUmA+ixHwQJeaDKDEfRIn5IErMB1FiPogS80GUmA+ixHwQJeaDKDEfRIn5IErMB1FiPogS80GUmA+ixHwQJeaDKDEfRIn5IErMB1FiPogS80GUmA+ixHwQJeaDKDEfRIn5IErMB1FiPogS80GUmA+ixHwQJeaDKDEfRIn5IErMB1FiPogS80GUmA+ixHwQJeaDKDEfRIn5IErMB1FiPogS80GUmA+ixHwQJeaDKDEfRIn5IErMB1FiPogS80GUmA+ixHwQJeaDKDEfRIn5IErMB1FiPogS80GUmA+ixHwQJeaDKP2V6ISPNZ2A6wAAAABJRU5ErkJggg==', 'base64');  // 200 by 100 pixels
  await page.setInputFiles('input[name=CarPicture]', { name: 'car.png', mimeType: 'image/png', buffer: png });
  await Promise.all([page.waitForURL(/MessageBoxURL\.asp/), page.click('input[name=btnOK]')]);
  await page.goto(base + '/car/car_Display.asp?OAID=1');
  const [photo] = await Promise.all([context.waitForEvent('page'), page.click('img[src^="showPhoto.asp"]')]);
  watch(photo);
  await photo.waitForLoadState('load');
  await photo.waitForFunction(() => document.images[0].complete && document.images[0].naturalWidth === 200);
  const size = await photo.evaluate(() => ({ w: document.images[0].offsetWidth, h: document.images[0].offsetHeight }));
  check(size.w === 202 && size.h === 102, 'the window shows the photo at its own size (' + size.w + 'x' + size.h + ')');

  check(errors.length === 0, 'no script errors (' + errors.join('; ') + ')');
} finally {
  await browser.close();
}
