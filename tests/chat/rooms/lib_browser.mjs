// The meeting-room window's script in headless Chromium against a recording
// stand-in of the message service: the parameters each message sends, the
// notices, the keyboard rules, one poll chain per window on the browser's
// installed clock, and the path and shake effects.
// Usage: node lib_browser.mjs <base> <password>
import { base, check, launchBrowser, loadsAgain, password, signInAs, stillClock } from '../../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  await stillClock(context);
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const dialogs = [];
  page.on('dialog', (d) => { dialogs.push(d.message()); d.accept(); });
  await signInAs(page, 'sa', password);
  // A public room to enter, made through the settings form.
  await page.goto(base + '/ChatMeeting/OA_RoomList.asp');
  await page.fill('input[name=txt_Name]', '脚本室');
  await page.check('input[name=ISPublic]');
  await loadsAgain(page, () => page.click('input[name=cmd_Save]'));
  const key = await page.locator('input[name=chk_Del]').first().getAttribute('value');
  await page.goto(base + '/ChatMeeting/ISPassword.asp?OAID=' + key);

  // The stand-in answers like the service, with one member to choose.
  const requests = [];
  await context.route('**/ChatMeeting/chatout.asp*', async (route) => {
    requests.push(route.request());
    await route.fulfill({
      contentType: 'application/javascript; charset=utf-8',
      body: 'ChatList.innerHTML="<a href=\\"#\\" id=\\"m1\\" onclick=\\"SelectWho(\'李娜\',\'lina\',\'3.gif\');return false;\\">李娜</a>";\r\nBlackBoard.innerHTML="";',
    });
  });
  const params = (r) => Object.fromEntries(new URL(r.url()).searchParams);
  // Requests leave the page a moment after the script asks for them.
  const until = async (cond, timeout = 5000) => {
    const end = Date.now() + timeout;
    while (!cond() && Date.now() < end) await new Promise((r) => setTimeout(r, 20));
    return cond();
  };
  const open = async () => {
    requests.length = 0;
    await page.goto(base + '/ChatMeeting/chat.asp');
    await page.locator('#m1').waitFor();
  };

  await open();
  await until(() => requests.length > 0);
  const entry = params(requests[0]);
  check(entry.body === '进入会议室了....' && entry.txt.includes('系统信息') && entry.txt.includes('[系统管理员]'),
    'the window announces its entry');
  check(!('onlyto' in entry) && !('who' in entry), 'the entry notice is public');

  // One poll every 6 s of clock: five over 30 s, each really sent.
  requests.length = 0;
  await context.clock.runFor(30000);
  const pollsOf = () => requests.filter((r) => Object.keys(params(r)).every((k) => k === 't'));
  await until(() => pollsOf().length >= 5);
  const polls = pollsOf();
  check(polls.length === 5, 'one poll chain: ' + polls.length + ' polls in 30 s');
  check(new Set(polls.map((r) => r.url())).size === 5, 'each poll is a fresh address');

  // The request table: switches x addressee x mood.
  const moods = [['never', null], ['chosen', '很高兴的说'], ['emptyEntry', '']];
  for (const bold of [false, true]) for (const italic of [false, true]) for (const priv of [false, true])
    for (const member of [false, true]) for (const [moodName, mood] of moods) {
      await open();
      if (bold) await page.click('input[name=bold]');
      if (italic) await page.click('input[name=italy]');
      if (priv) await page.click('input[name=only]');
      if (member) await page.click('#m1');
      if (mood !== null) {
        if (mood === '') await page.selectOption('select[name=word_mood]', '很高兴的说');
        await page.selectOption('select[name=word_mood]', mood);
      }
      requests.length = 0;
      await page.fill('input[name=BoardTxt]', 'a&b=c 你好');
      await page.click('input[name=Enter]');
      await until(() => requests.some((r) => 'body' in params(r)));
      const p = params(requests.find((r) => 'body' in params(r)));
      const name = `bold=${bold} italic=${italic} private=${priv} member=${member} mood=${moodName}`;
      check(p.body === 'a&b=c 你好', name + ': the text arrives whole');
      check(p.onlyto === (priv && member ? 'lina' : ''), name + ': onlyto is the account');
      check(p.who.endsWith('系统管理员') && p.who.includes('face/1.gif'), name + ': the sender tag');
      check(('Bold' in p) === bold && ('Italy' in p) === italic, name + ': the style switches');
      check(p.txt.includes('悄悄') === (priv && member), name + ': the private mark');
      check(p.txt.includes('对<img src=../image/face/3.gif') === member, name + ': the addressee part');
      check(p.txt.includes('<font color =888888> ') === (mood !== null), name + ': the mood part');
      if (mood) check(p.txt.includes(mood), name + ': the mood phrase');
      check(p.EndTxt === '</font> <br>', name + ': the tail');
    }

  // The keyboard: Enter on an empty box before any send gives both alerts;
  // a repeat is refused; Ctrl+Enter keeps and selects the text.
  await open();
  dialogs.length = 0;
  await page.press('input[name=BoardTxt]', 'Enter');
  check(dialogs.join('|') === '请输入文字！|请不要重复发言！', 'an empty box before any send: ' + dialogs.join('|'));
  requests.length = 0;
  await page.fill('input[name=BoardTxt]', '第一句');
  await page.press('input[name=BoardTxt]', 'Control+Enter');
  await until(() => requests.length >= 1);
  check(requests.length === 1 && await page.inputValue('input[name=BoardTxt]') === '第一句', 'Ctrl+Enter sends and keeps');
  check(await page.evaluate(() => { const b = document.getElementsByName('BoardTxt')[0];
    return b.selectionStart === 0 && b.selectionEnd === b.value.length; }), 'and selects the text');
  dialogs.length = 0;
  await page.press('input[name=BoardTxt]', 'Enter');
  check(dialogs.join('|') === '请不要重复发言！' && await page.inputValue('input[name=BoardTxt]') === '',
    'the same text again is refused and emptied');
  check(requests.length === 1, 'nothing more was sent');

  // The effects.
  const path = await page.evaluate(() => {
    const p = new StraightPath(0, 0, 8, 4, 4);
    const answers = [p.step(), p.step(), p.step(), p.step()];
    const end = [p.x, p.y];
    const fifth = p.step();
    const after = [p.x, p.y];
    p.reset();
    const zero = new StraightPath(0, 0, 8, 4, 0);
    return { answers, end, fifth, after, back: [p.x, p.y, p.steps], zero: [zero.x, zero.y, zero.step()] };
  });
  check(path.answers.every((a) => a) && path.end.join() === '8,4', 'four steps reach (8,4)');
  check(path.fifth === false && path.after.join() === '10,5', 'the fifth step answers false');
  check(path.back.join() === '0,0,4', 'reset goes back to the start');
  check(path.zero.join() === '8,4,false', 'no steps: the end at once');
  const shake = await page.evaluate(() => {
    let moves = 0, x = 0, y = 0;
    self.moveBy = (dx, dy) => { moves++; x += dx; y += dy; };
    shake_xy(5);
    const five = [moves, x, y];
    moves = 0;
    shake_xy(0);
    return { five, zero: moves };
  });
  check(shake.five.join() === '200,0,0', 'shake_xy(5) makes 200 moves and ends where it began');
  check(shake.zero === 0, 'shake_xy(0) moves nothing');

  // Leaving sends the notice before the window closes.
  const leaving = context.waitForEvent('request', {
    predicate: (r) => r.url().includes('/chatout.asp') && params(r).body === '离开会议室了.... ', timeout: 5000,
  }).catch(() => null);
  await page.click('input[name=exit]');
  const leave = await leaving;
  check(leave && params(leave).txt.includes('系统信息'), 'the leave notice went out');
  check(errors.length === 0, 'no script errors: ' + errors.join('; '));
} finally {
  await browser.close();
}
