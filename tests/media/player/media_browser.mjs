// Drives headless Chromium through the media library: the entry form's
// checks, the media menu opening a player window, detection ending on the
// player page whose object answers as the player did, full screen refused
// while nothing plays, the picker handing an entry to its opener, and the
// RealPlayer window's sizes.
// Usage: node media_browser.mjs <base> <password>
import { base, password, check, launchBrowser, signInAsSa } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 }, screen: { width: 1366, height: 768 } });
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  const alerts = [];
  const watch = (p) => {
    p.on('pageerror', (e) => errors.push(p.url() + ': ' + e.message));
    p.on('dialog', async (d) => { alerts.push(d.message()); await d.accept(); });
  };
  watch(page);
  context.on('page', watch);
  await signInAsSa(page);

  // The form's checks, in order.
  await page.goto(base + '/VideoInfor.asp?AddOrEdit=add');
  const submit = async () => { alerts.length = 0; await page.click('input[name=btnOK]'); return alerts[0]; };
  check(await submit() === '请请选择合适的媒体播放文件类别！', 'the category is asked for first');
  const category = await page.evaluate(() => document.form1.MediaType.options[1].value);
  await page.selectOption('#MediaType', category);
  check(await submit() === '请填写多媒体文件标题！', 'then the title');
  await page.fill('input[name=VideoName]', '测试片一');
  check(await submit() === '请填写多媒体访问网址！', 'then the address');
  await page.fill('input[name=FromURL]', 'file/one.webm');
  for (const [value, message] of [['', '请输入合法序号。'], ['abc', '请输入合法序号，序号必须是数字形式。'],
                                  ['-1', '请输入合法序号，序号不能为负数。']]) {
    await page.fill('input[name=OrderNumber]', value);
    check(await submit() === message, 'order "' + value + '" gives ' + message);
  }
  await page.fill('input[name=OrderNumber]', '1');
  await page.check('input[name=BoFangType][value=m]');
  await Promise.all([page.waitForURL(/MessageBoxURL\.asp/), page.click('input[name=btnOK]')]);
  check((await page.content()).includes('新建在线播放文件成功'), 'the save says so');
  for (const [name, url, format, order] of [['测试片二', 'file/two.webm', 'm', '2'], ['测试片三', 'file/three.webm', 'r', '3']]) {
    await page.request.post(base + '/VideoInforDo.asp', {
      form: { AddOrEdit: 'add', ZQID: '', MediaType: category, VideoName: name, FromURL: url, BoFangType: format, OrderNumber: order },
    });
  }

  // The menu opens a player window; detection moves on to the player page.
  await page.goto(base + '/VideoGroupList.asp');
  await page.waitForFunction(() => typeof menubarsum !== 'undefined' && menubarsum > 0);
  const bar = await page.evaluate((key) => {
    const links = Array.from(document.querySelectorAll('a.face'));
    const a = links.find((l) => l.textContent === '测试片一');
    return a ? a.closest('div[id^=menulayer]').id : '';
  }, category);
  check(bar !== '', 'the entry stands in a bar (' + bar + ')');
  const index = Number(bar.replace(/\D/g, ''));
  if (index > 0) {
    await page.evaluate((i) => menubarpush(i), index);
    await page.waitForFunction((i) => document.getElementById('menulayer' + i + 'Div').offsetTop === i * 22, index);
  }
  const [player] = await Promise.all([context.waitForEvent('page'), page.click('a.face:has-text("测试片一")')]);
  await player.waitForURL(/VideoPlay\.asp$/);
  check(true, 'detection ends on VideoPlay.asp');
  await player.waitForFunction(() => document.VideoDisplay && document.VideoDisplay.URL !== undefined);
  const state = await player.evaluate(() => ({
    url: document.VideoDisplay.URL, version: document.VideoDisplay.versionInfo, playing: document.VideoDisplay.playState,
    controls: document.querySelector('#VideoDisplay video').controls,
  }));
  check(state.url === 'file/one.webm' && state.controls, 'the object holds the entry and shows the controls (' + JSON.stringify(state) + ')');
  await player.evaluate(() => DisFullScreen());
  check(await player.evaluate(() => document.fullscreenElement === null), 'full screen waits for playing');

  // The picker: nothing chosen asks, a chosen entry reaches the opener.
  const [picker] = await Promise.all([context.waitForEvent('page'), player.evaluate(() => openWin('SA_SelectVideo.asp'))]);
  await picker.waitForLoadState();
  alerts.length = 0;
  await picker.click('input[value=播放] >> nth=0');
  check(alerts.includes('请选择播放文件!'), 'the picker asks for a choice');
  await picker.selectOption('#playList', 'file/two.webm');
  await Promise.all([picker.waitForEvent('close'), picker.click('input[value=播放] >> nth=0')]);
  check(await player.evaluate(() => document.VideoDisplay.URL) === 'file/two.webm', 'the chosen entry reaches the player');
  await player.close();

  // The RealPlayer window takes its small size, then the large one.
  const [real] = await Promise.all([context.waitForEvent('page'), page.evaluate(() => {
    const a = Array.from(document.querySelectorAll('a.face')).find((l) => l.textContent === '测试片三');
    eval(a.getAttribute('href').replace(/^javascript:/, ''));
  })]);
  await real.waitForLoadState('load');
  await real.waitForFunction(() => window.outerWidth === 347 && window.outerHeight === 370);
  check(true, 'the RealPlayer window is 347 x 370');
  await real.evaluate(() => displaySize(2));
  // The browser keeps a window within the screen (headless: 600 high).
  const large = await real.waitForFunction(
    () => window.outerWidth === 667 && window.outerHeight >= 600 && window.outerHeight <= 610, null, { timeout: 5000 })
    .then(() => true, () => false);
  check(large, 'the large size is 667 x 610 within the screen (' +
    await real.evaluate(() => window.outerWidth + 'x' + window.outerHeight) + ')');
  alerts.length = 0;
  await real.evaluate(() => fullscreen());
  check(alerts.includes('影片未开始播放，无法切换为全屏模式'), 'full screen is refused while nothing plays');
  await real.close();

  check(errors.length === 0, 'no script error (' + errors.join(' | ') + ')');
} finally {
  await browser.close();
}
