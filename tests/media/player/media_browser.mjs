// Drives headless Chromium through the media library: the entry form's
// checks, the media menu opening a player window, detection ending on the
// player page whose object answers as the player did, full screen refused
// while nothing plays, the picker handing an entry to its opener, and the
// RealPlayer window's sizes; a file of the upload folder playing from
// /file/ with a seek that asks for a range, and a refused autoplay.
// Usage: node media_browser.mjs <base> <password>
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { base, password, check, launchBrowser, signInAsSa, clickToClose } from '../../e2e/browser.mjs';

// A WAV of a quiet tone, 8 kHz 8-bit mono (8 KB a second): half an hour is
// more than the browser reads ahead, so a seek near its end needs a range.
function wav(seconds) {
  const rate = 8000;
  const n = rate * seconds;
  const b = Buffer.alloc(44 + n);
  b.write('RIFF', 0); b.writeUInt32LE(36 + n, 4); b.write('WAVE', 8); b.write('fmt ', 12);
  b.writeUInt32LE(16, 16); b.writeUInt16LE(1, 20); b.writeUInt16LE(1, 22); b.writeUInt32LE(rate, 24);
  b.writeUInt32LE(rate, 28); b.writeUInt16LE(1, 32); b.writeUInt16LE(8, 34); b.write('data', 36); b.writeUInt32LE(n, 40);
  for (let i = 0; i < n; i++) b[44 + i] = 128 + Math.round(20 * Math.sin(i / 8));
  return b;
}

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
  // These pass the check as typed (the save refuses "2.5" on the server).
  for (const value of ['0', '12', '2.5']) {
    await page.fill('input[name=OrderNumber]', value);
    alerts.length = 0;
    check(await page.evaluate(() => check()) === true && alerts.length === 0, 'order "' + value + '" passes the check');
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
  await player.click('img[title=全屏显示]');
  check(await player.evaluate(() => document.fullscreenElement === null), 'full screen waits for playing');

  // The picker: nothing chosen asks, a chosen entry reaches the opener.
  const [picker] = await Promise.all([context.waitForEvent('page'), player.evaluate(() => openWin('SA_SelectVideo.asp'))]);
  await picker.waitForLoadState();
  alerts.length = 0;
  await picker.click('input[value=播放] >> nth=0');
  check(alerts.includes('请选择播放文件!'), 'the picker asks for a choice');
  await picker.selectOption('#playList', 'file/two.webm');
  await clickToClose(picker, picker, 'input[value=播放] >> nth=0');
  check(await player.evaluate(() => document.VideoDisplay.URL) === 'file/two.webm', 'the chosen entry reaches the player');
  // The setter applies the media rule again: pages of this site and other
  // schemes leave the player empty.
  for (const address of ['logout.asp', base + '/logout.asp', 'javascript:alert(1)', 'file/../logout.asp']) {
    const left = await player.evaluate((a) => {
      document.VideoDisplay.URL = a;
      return { url: document.VideoDisplay.URL, src: document.querySelector('#VideoDisplay video').getAttribute('src') };
    }, address);
    check(left.url === '' && left.src === null, address + ' leaves the player empty (' + JSON.stringify(left) + ')');
  }
  // A local file plays from an object address that lives as long as the player.
  const [again] = await Promise.all([context.waitForEvent('page'), player.evaluate(() => openWin('SA_SelectVideo.asp'))]);
  await again.waitForLoadState();
  await again.setInputFiles('#local', { name: 'local.wav', mimeType: 'audio/wav', buffer: wav(2) });
  await clickToClose(again, again, 'input[value=播放] >> nth=1');
  const local = await player.evaluate(() => document.VideoDisplay.URL);
  check(/^blob:/.test(local), 'the local file reaches the player');
  await player.waitForFunction(() => document.querySelector('#VideoDisplay video').readyState >= 1);
  check(await player.evaluate(() => document.querySelector('#VideoDisplay video').duration) === 2,
    'the local file loads after the picker has closed');
  // The player's window made the address: it still serves the file while
  // the closed picker's window goes, as a seek or a replay reads it again.
  const lasting = await player.evaluate(async (url) => {
    for (let i = 0; i < 10; i++) {
      if (!(await fetch(url).then((r) => r.ok, () => false))) return false;
      await new Promise((r) => setTimeout(r, 200));
    }
    return true;
  }, local);
  check(lasting, 'the address of the local file outlives the picker');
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
    () => window.outerWidth === 667 && window.outerHeight >= 600 && window.outerHeight <= 610, null, { timeout: 15000 })
    .then(() => true, () => false);
  check(large, 'the large size is 667 x 610 within the screen (' +
    await real.evaluate(() => window.outerWidth + 'x' + window.outerHeight) + ')');
  alerts.length = 0;
  await real.evaluate(() => fullscreen());
  check(alerts.includes('影片未开始播放，无法切换为全屏模式'), 'full screen is refused while nothing plays');
  await real.close();

  // A WAV written into the upload folder plays from /file/; a seek near
  // its end asks for the rest as a range.
  const uploads = path.join(process.env.LUMORA_E2E_DATA_DIR, 'file', 'media');
  mkdirSync(uploads, { recursive: true });
  writeFileSync(path.join(uploads, 'e2e.wav'), wav(1800));
  await page.request.post(base + '/VideoInforDo.asp', {
    form: { AddOrEdit: 'add', ZQID: '', MediaType: category, VideoName: '测试声音', FromURL: 'file/media/e2e.wav', BoFangType: 'm', OrderNumber: '4' },
  });
  await page.goto(base + '/VideoGroupList.asp');
  const detect = await page.evaluate(() => {
    const a = Array.from(document.querySelectorAll('a.face')).find((l) => l.textContent === '测试声音');
    return a ? a.getAttribute('href').match(/VideoDetect\.asp\?ZQID=\d+/)[0] : '';
  });
  check(detect !== '', 'the menu links the sound (' + detect + ')');
  const sound = await context.newPage();
  const isSound = (r) => /\/file\/media\/e2e\.wav$/.test(r.url());
  await sound.goto(base + '/' + detect);
  await sound.waitForURL(/VideoPlay\.asp$/);
  await sound.waitForFunction(() => document.VideoDisplay && document.VideoDisplay.URL === 'file/media/e2e.wav');
  await sound.evaluate(() => { document.querySelector('#VideoDisplay video').muted = true; document.VideoDisplay.play(); });
  await sound.waitForFunction(() => document.VideoDisplay.playState === 3 && document.querySelector('#VideoDisplay video').currentTime > 0);
  check(true, 'the sound of the upload folder plays (muted) from /file/');
  await sound.click('img[title=全屏显示]');
  await sound.waitForFunction(() => document.fullscreenElement !== null);
  check(true, 'the click shows it full screen while it plays');
  await sound.evaluate(() => document.exitFullscreen());
  await sound.waitForFunction(() => document.fullscreenElement === null);
  const ranged = sound.waitForResponse((r) => isSound(r) && r.status() === 206 &&
    /^bytes [1-9]\d*-/.test(r.headers()['content-range'] || ''));
  await sound.evaluate(() => { document.querySelector('#VideoDisplay video').currentTime = 1700; });
  const answer = await ranged;
  const asked = (await answer.request().allHeaders()).range || '';
  check(/^bytes=[1-9]\d*-/.test(asked), 'the seek asks for a range (' + asked + ' → ' + answer.headers()['content-range'] + ')');
  await sound.waitForFunction(() => document.querySelector('#VideoDisplay video').currentTime >= 1700);
  check(true, 'playing goes on from the seek');
  await sound.close();

  check(errors.length === 0, 'no script error (' + errors.join(' | ') + ')');

  // A browser that refuses autoplay: the controls stay and no error is thrown.
  const strict = await launchBrowser(['--autoplay-policy=document-user-activation-required']);
  try {
    // Signed in without a click: a page the user has touched may play.
    const untouched = await strict.newContext({ viewport: { width: 1366, height: 768 } });
    await untouched.request.post(base + '/loginverify.asp', { form: { username: 'sa', password } });
    const refusing = await untouched.newPage();
    const refusals = [];
    refusing.on('pageerror', (e) => refusals.push(e.message));
    await refusing.goto(base + '/' + detect);
    await refusing.waitForURL(/VideoPlay\.asp$/);
    await refusing.waitForFunction(() => document.querySelector('#VideoDisplay video').readyState >= 1);
    const shown = await refusing.evaluate(() => {
      const v = document.querySelector('#VideoDisplay video');
      return { paused: v.paused, controls: v.controls, state: document.VideoDisplay.playState };
    });
    check(shown.paused && shown.controls && shown.state !== 3 && refusals.length === 0,
      'a refused autoplay leaves the controls and no error (' + JSON.stringify(shown) + ' ' + refusals.join(' | ') + ')');
  } finally {
    await strict.close();
  }
} finally {
  await browser.close();
}
