// Drives headless Chromium through the information module on the sample
// organisation: a class added in the class list's pop-up reloads the list
// with it; a class's subclasses open and close; the article form's checks
// answer in their order; the public reader's search box follows the chosen
// class, its jump list changes the page, the article view scrolls by
// itself and stops on a click, the hot box's links show their full title,
// and the site answers under /quellin/.
// Usage: node information_browser.mjs <base> <password>
import { base, becomes, check, clickToClose, launchBrowser, signInAsSa } from '../e2e/browser.mjs';

const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await signInAsSa(page);

  // A class added in the pop-up.
  await page.goto(base + '/information/ZQ_ClassList.asp');
  const [popup] = await Promise.all([page.waitForEvent('popup'), page.click('#button1')]);
  await popup.waitForLoadState('load');
  const alerts = [];
  popup.on('dialog', async (d) => { alerts.push(d.message()); await d.accept(); });
  await popup.fill('input[name=newTitle]', '浏览器类');
  await popup.fill('input[name=OrderNumber]', '9');
  // The answer alerts, closes the pop-up and reloads the list.
  await Promise.all([page.waitForNavigation(), clickToClose(popup, popup, '#btnAdd')]);
  check(alerts.includes('添加类别成功'), 'the pop-up tells the result (' + alerts + ')');
  check((await page.content()).includes('(9)浏览器类'), 'the list reloads with the new class');

  // A class's subclasses open and close in place.
  const folder = await page.evaluate(() => {
    const row = document.getElementById('Status1'), img = document.getElementById('img1');
    const states = [row.style.display];
    ChangeDis(1);
    states.push(row.style.display, img.src.endsWith('tree_OFolder.gif'));
    ChangeDis(1);
    states.push(row.style.display, img.src.endsWith('tree_CFolder.gif'));
    return states;
  });
  check(JSON.stringify(folder) === JSON.stringify(['none', '', true, 'none', true]), 'ChangeDis shows and hides (' + folder + ')');
  await page.click('#img1');
  check(await becomes(page.locator('#Status1')), 'a click on the folder opens it');

  // The article form's checks, in their order.
  await page.goto(base + '/information/OA_Infor.asp?AddOrEdit=add');
  await page.waitForFunction(() => document.getElementById('message') && typeof check === 'function');
  const said = [];
  page.on('dialog', async (d) => { said.push(d.message()); await d.accept(); });
  const attempt = async (prepare) => {
    said.length = 0;
    await page.evaluate(prepare);
    const sent = await page.evaluate(() => check());
    return sent ? 'sent' : said[0];
  };
  const steps = [
    ['', '请选择资讯类别！'],
    ['document.form1.ClassID.value = "1"; changelocation("1");', '请填写资讯主题！'],
    ['document.form1.Title.value = "浏览器文章"; document.form1.LogTimeYear.value = "";', '请填写年份'],
    ['document.form1.LogTimeYear.value = "20a4";', '对不起,“年”必须为数字。'],
    ['document.form1.LogTimeYear.value = "202";', '对不起,“年”必须为四位。'],
    ['document.form1.LogTimeYear.value = "2024"; document.form1.LogTimeMonth.value = "13";', '对不起,“月”的有效范围1-12。'],
    ['document.form1.LogTimeMonth.value = "2"; document.form1.LogTimeDay.value = "32";', '对不起,“日”的有效范围1-31。'],
    ['document.form1.LogTimeDay.value = "30";', '请输入正确的日期'],
    ['document.form1.LogTimeDay.value = "29"; document.form1.IsImg.checked = true;', '图片新闻请上传图片！'],
    ['document.form1.IsImg.checked = false;', '请填写资讯内容！'],
    ['document.getElementById("message").contentWindow.document.body.innerHTML = "";', '请填写资讯内容！'],
    ['document.getElementById("message").contentWindow.document.body.innerHTML = "<p>正文</p>"; AddAttach();', '请选择附件！'],
  ];
  for (const [prepare, message] of steps) {
    const answer = await attempt(prepare);
    check(answer === message, 'the form answers ' + message + ' (' + answer + ')');
  }
  check(await page.evaluate(() => document.form1.SubClassID.options.length) === 2 &&
        await page.evaluate(() => document.form1.SubClassID.options[0].text) === '公司动态',
        'the class fills its subclasses in order');
  await page.setInputFiles('input[name=Attach1]', { name: 'a.txt', mimeType: 'text/plain', buffer: Buffer.from('file') });
  check(await attempt('') === '请填写附件标题', 'an attachment needs a title');
  await page.fill('#AttachTitle1', '说明');
  check(await attempt('') === 'sent', 'a complete form passes');
  await Promise.all([page.waitForURL(/MessageBoxURL\.asp/), page.click('#btnOK')]);
  check((await page.content()).includes('资讯添加成功'), 'the save ends at the message box');

  // Enough articles of the first class to page through, by the save page itself.
  for (let i = 1; i <= 10; i++) {
    const r = await context.request.post(base + '/information/OA_InforDo.asp', {
      multipart: {
        AddOrEdit: 'add', ArticleID: '', ClassID: '1', SubClassID: '1', Title: '翻页文章' + i,
        content: '<p>' + '很长的正文。'.repeat(i === 10 ? 400 : 1) + '</p>', writefrom: '', LogTimeYear: '2024',
        LogTimeMonth: '3', LogTimeDay: '5', ContentPicture: '',
      },
      maxRedirects: 0,
    });
    check(r.status() === 302, 'article ' + i + ' saved');
  }

  // The public reader, without a login.
  const visitor = await (await browser.newContext({ viewport: { width: 1366, height: 768 } })).newPage();
  visitor.on('pageerror', (e) => errors.push(e.message));
  await visitor.goto(base + '/InforForWeb/index.asp?classid=1');
  await visitor.selectOption('select[name=classid]', '1');
  const chosen = await visitor.evaluate(() => Array.from(document.myform.SubClassID.options).map((o) => o.text));
  check(chosen.join() === '公司动态,行业资讯', 'a class chosen lists its subclasses (' + chosen + ')');
  await visitor.selectOption('select[name=classid]', '');
  check(await visitor.evaluate(() => document.myform.SubClassID.options.length) === 0, 'searching all empties it');

  await Promise.all([visitor.waitForNavigation(), visitor.selectOption('select[name=page]', '2')]);
  check((await visitor.content()).includes('页次：<b><font color="red">2</font>/2</b>'), 'the jump list opens page 2');

  // The hot box's links show the full title as a tip.
  await visitor.goto(base + '/InforForWeb/default.asp');
  const hot = visitor.locator('a[alt]').first();
  const full = await hot.getAttribute('alt');
  await hot.hover();
  const tip = await visitor.waitForFunction((text) => Array.from(document.body.querySelectorAll('div'))
    .some((d) => d.textContent === text && getComputedStyle(d).display !== 'none' && getComputedStyle(d).position === 'absolute'),
  full, { timeout: 15000 }).then(() => true, () => false);
  check(tip, 'the hot box link shows its full title (' + full + ')');

  // The article view scrolls on a double-click and stops on a click. Its
  // timer runs on the installed clock, held still but for the steps taken
  // here, so the ticks counted do not hang on the machine's load.
  const id = await (async () => {
    await visitor.goto(base + '/InforForWeb/ru_query.asp?action=title&keyword=' + encodeURIComponent('翻页文章10'));
    const href = await visitor.locator('a[href*="list.asp?id="]').first().getAttribute('href');
    return /id=(\d+)/.exec(href)[1];
  })();
  await visitor.setViewportSize({ width: 500, height: 400 });
  const clock = visitor.context().clock;
  await clock.install();
  await visitor.goto(base + '/InforForWeb/list.asp?id=' + id);
  await clock.pauseAt(Date.now() + 1000);
  await visitor.dblclick('body', { position: { x: 10, y: 10 } });
  await visitor.evaluate(() => initialize());  // a second start while it runs
  await clock.runFor(1000);
  const moved = await visitor.evaluate(() => document.scrollingElement.scrollTop);
  check(moved > 5 && moved < 35, 'a double-click scrolls one pixel a tick, once (' + moved + ')');
  await visitor.mouse.down();
  await visitor.mouse.up();
  const stopped = await visitor.evaluate(() => document.scrollingElement.scrollTop);
  await clock.runFor(500);
  check(await visitor.evaluate(() => document.scrollingElement.scrollTop) === stopped, 'a click stops it');

  // The site under its prefix.
  const prefixed = await visitor.goto(base + '/quellin/InforForWeb/default.asp');
  check(prefixed.status() === 200 && (await visitor.content()).includes('近期热门资讯'), 'the reader answers under /quellin/');

  check(errors.length === 0, 'no script errors (' + errors.join(' | ') + ')');
} finally {
  await browser.close();
}
