// Drives headless Chromium from pages of another origin: a page on another
// port of the host (same site) and one under another host name (localhost
// is not 127.0.0.1: another site), both served by a small server of the
// test's own on loopback. Their posts change nothing; a link from them to a
// list lands signed in, and every other window of the browser stays signed
// in; a link to a page that changes data on a GET (a departure, a delete's
// last step, the logout) changes nothing and lands on the desk; a browser
// with no session reaches the sign-in after one extra load.
// Usage: node other_origin.mjs <base url> <sa password>; the server holds
// the sample organisation (LUMORA_SAMPLE_PASSWORD).
import http from 'node:http';
import { mkdirSync } from 'node:fs';
import { base, password, check, launchBrowser, signInAs, signInAsSa } from './browser.mjs';

const samplePassword = process.env.LUMORA_SAMPLE_PASSWORD;
const shots = process.env.LUMORA_E2E_SHOTS || '';
const entryScript = 'top.location.href ="default.htm"';

// The other origin's pages, by path; each test step puts the ones it needs.
const elsewhere = new Map();
const server = http.createServer((req, res) => {
  const body = elsewhere.get(req.url.split('?')[0]);
  res.writeHead(body ? 200 : 404, { 'Content-Type': 'text/html; charset=utf-8' });
  res.end(body || 'not here');
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const port = server.address().port;
const sameSite = `http://127.0.0.1:${port}`;
const crossSite = `http://localhost:${port}`;

// A page elsewhere that posts a form to the site as soon as it loads.
function autoPost(target, fields) {
  const inputs = Object.entries(fields)
    .map(([k, v]) => `<input type="hidden" name="${k}" value="${v}">`).join('');
  return `<html><body><form id="f" method="post" action="${target}">${inputs}</form>` +
    '<script>document.getElementById("f").submit()</script></body></html>';
}

// A page elsewhere that links to the address.
function linkTo(target) {
  return `<html><body><a id="go" href="${target}">到办公系统</a></body></html>`;
}

// The answers to the main window's requests for the address while the
// action runs, in the order they came; bodies are read after, since a later
// answer's body can be ready before an earlier one's.
async function answersTo(page, pattern, action) {
  const seen = [];
  const bodies = [];
  const listener = (r) => {
    if (r.frame() !== page.mainFrame() || !pattern.test(r.url())) return;
    const answer = { url: r.url(), status: r.status(), body: '' };
    seen.push(answer);
    bodies.push(r.text().then((t) => { answer.body = t; }, () => {}));
  };
  page.on('response', listener);
  await action();
  page.off('response', listener);
  await Promise.all(bodies);
  return seen;
}

// Whether the window's session is signed in: the desk's menu page answers
// with its content, not the entry script.
async function signedIn(page) {
  const r = await page.request.get(base + '/MenuMain.asp');
  return !(await r.text()).includes(entryScript);
}

// Follows the link of a page elsewhere in the window and waits until the
// window has come to rest on the address.
async function follow(page, origin, target, landing) {
  elsewhere.set('/link.html', linkTo(target));
  await page.goto(origin + '/link.html');
  await page.click('#go');
  await page.waitForURL(landing);
  await page.waitForLoadState('load');
}

const browser = await launchBrowser();
try {
  // liuyang's own information, saved from elsewhere: refused before the
  // page runs, from another port and from another site alike.
  const liuyang = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const lyPage = await liuyang.newPage();
  lyPage.setDefaultTimeout(15000);
  await signInAs(lyPage, 'liuyang', samplePassword);
  const takeover = {
    UserName: 'liuyang', TureName: '刘洋', UserPassWord: 'Taken_over1', UserPassWordOK: 'Taken_over1',
    Sex: '男', birthday: '', Telphone: '666-666', Email: '', ZIP: '',
  };
  elsewhere.set('/post.html', autoPost(base + '/MyInforDo.asp', takeover));
  for (const origin of [sameSite, crossSite]) {
    const tab = await liuyang.newPage();
    const answer = tab.waitForResponse((r) => r.url().endsWith('/MyInforDo.asp'));
    await tab.goto(origin + '/post.html');
    const r = await answer;
    check(r.status() === 403, `a form of ${origin} posted to MyInforDo.asp is refused (${r.status()})`);
    // A fetch without CORS, which no form shows, from a page that stays there.
    elsewhere.set('/blank.html', '<html><body></body></html>');
    await tab.goto(origin + '/blank.html');
    const fetched = tab.waitForResponse((r) => r.url().endsWith('/MyInforDo.asp')).catch(() => null);
    await tab.evaluate(async (target) => {
      await fetch(target, {
        mode: 'no-cors', method: 'POST', credentials: 'include',
        headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
        body: 'TureName=x&UserPassWord=Taken_over2&UserPassWordOK=Taken_over2&Telphone=777-777',
      });
    }, base + '/MyInforDo.asp');
    const f = await fetched;
    check(f && f.status() === 403, `a fetch of ${origin} posted to MyInforDo.asp is refused`);
    await tab.close();
  }
  await lyPage.goto(base + '/MyInfor.asp');
  const mine = await lyPage.content();
  check(mine.includes('010-62880004') && !mine.includes('666-666') && !mine.includes('777-777'),
    'liuyang\'s own information is as it was');
  check(await signedIn(lyPage), 'liuyang is still signed in');
  await liuyang.close();
  const again = await browser.newContext();
  const againPage = await again.newPage();
  await signInAs(againPage, 'liuyang', samplePassword);
  check(true, 'liuyang signs in with his own password: none was set from elsewhere');
  await again.close();

  // sa in two windows; a third follows links from elsewhere.
  const sa = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const first = await sa.newPage();
  first.setDefaultTimeout(15000);
  await signInAsSa(first);
  const second = await sa.newPage();
  await second.goto(base + '/main.asp');
  check(await signedIn(second), 'a second window of sa is signed in');
  const third = await sa.newPage();
  third.setDefaultTimeout(15000);

  // A link to a list: the answer without the session sends the window on
  // from the site, and the list shows signed in.
  const listLink = base + '/book/Book_List.asp?page=1';
  elsewhere.set('/link.html', linkTo(listLink));
  await third.goto(crossSite + '/link.html');
  const answers = await answersTo(third, /\/book\/Book_List\.asp/, async () => {
    const landed = third.waitForResponse((r) => /\/book\/Book_List\.asp/.test(r.url()) &&
      r.request().redirectedFrom() === null && r.request().headers()['referer'] === listLink);
    await third.click('#go');
    await (await landed).finished();
    await third.waitForLoadState('load');
  });
  // The first answer's body is gone with its document; the page between
  // is looked at below, in a browser without script.
  check(answers.length === 2 && answers.every((a) => a.status === 200), 'the list is asked for twice (' + answers.length + ')');
  check(answers[1].body.includes('资料列表') && !answers[1].body.includes(entryScript),
    'the second answer is the list, signed in');
  if (shots) await third.screenshot({ path: shots + '/other_origin_list.png' });
  check(await signedIn(first) && await signedIn(second) && await signedIn(third),
    'sa\'s windows all stay signed in');

  // The page between as a browser without script shows it: its link leads on.
  const still = await browser.newContext({ javaScriptEnabled: false, viewport: { width: 1366, height: 768 } });
  await still.addCookies(await sa.cookies());
  const stillPage = await still.newPage();
  await stillPage.goto(crossSite + '/link.html');
  await stillPage.click('#go');
  await stillPage.waitForURL(/\/book\/Book_List\.asp\?page=1$/);
  const between = await stillPage.content();
  check(between.includes('location.replace("Book_List.asp?page=1")') && !between.includes(entryScript) &&
    await stillPage.locator('a[href="Book_List.asp?page=1"]').count() === 1,
  'the page between sends the window on to the list itself, and links there');
  if (shots) {
    mkdirSync(shots, { recursive: true });
    await stillPage.screenshot({ path: shots + '/other_origin_between.png' });
  }
  await stillPage.click('a');
  await stillPage.waitForLoadState('load');
  check((await stillPage.content()).includes('资料列表'), 'its link opens the list signed in');
  await still.close();

  // Links that change data on a plain GET: each lands on the desk, signed
  // in, and changes nothing.
  const changing = [
    ['/PeopleList.asp?QuitUser=liuyang', 'a departure'],
    ['/PeopleDel.asp?UserName=liuyang', 'a delete\'s last step'],
    ['/logout.asp', 'the logout'],
  ];
  for (const origin of [sameSite, crossSite]) {
    for (const [address, what] of changing) {
      const seen = await answersTo(third, /\.asp/, () => follow(third, origin, base + address, /\/main\.asp$/));
      check(seen[0].url === base + address && new URL(seen[1].url).pathname === '/main.asp' &&
        !seen.some((a) => /login\.asp|default\.htm/.test(a.url)),
      `a link of ${origin} to ${what} is sent on to the desk (${seen.map((a) => new URL(a.url).pathname).join(' ')})`);
      check(await signedIn(third) && await signedIn(first) && await signedIn(second),
        `after ${what} from ${origin} every window of sa is signed in`);
    }
  }
  if (shots) await third.screenshot({ path: shots + '/other_origin_desk.png' });
  const people = await sa.request.get(base + '/PeopleList.asp');
  check((await people.text()).includes('liuyang'), 'liuyang is still on the staff list');
  const gone = await browser.newContext();
  const gonePage = await gone.newPage();
  await signInAs(gonePage, 'liuyang', samplePassword);
  check(true, 'liuyang neither departed nor was deleted: he signs in');
  await gone.close();
  await sa.close();

  // A browser with no session: the list from elsewhere, the list again from
  // the site, then the usual way to the sign-in.
  const fresh = await browser.newContext();
  const freshPage = await fresh.newPage();
  freshPage.setDefaultTimeout(15000);
  const loads = [];
  freshPage.on('framenavigated', (f) => { if (f === freshPage.mainFrame()) loads.push(new URL(f.url()).pathname); });
  elsewhere.set('/link.html', linkTo(listLink));
  await freshPage.goto(crossSite + '/link.html');
  loads.length = 0;
  await freshPage.click('#go');
  await freshPage.waitForURL(/\/login\.asp\?UrlFrom=default$/);
  check(JSON.stringify(loads) === JSON.stringify(['/book/Book_List.asp', '/book/Book_List.asp', '/book/default.htm', '/login.asp']),
    'a browser with no session reaches the sign-in after one extra load (' + loads.join(' ') + ')');
  await fresh.close();
} finally {
  await browser.close();
  server.close();
}
