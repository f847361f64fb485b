// Opens every entry of the classic menu in the work area, as sa and as two
// sample staff (a clerk who applies and a department head who approves), at
// 1366 x 768, and fails on a broken screen: a picture, script, style sheet or
// frame that does not load, a script error, or a tab frame that does not
// fill the work area below its tabs. Entries of modules not built yet (their
// page answers 404) are listed apart.
// Usage: node every_entry.mjs <base url> <sa password>; the sample's
// password comes from LUMORA_SAMPLE_PASSWORD.
import { base, check, frameOf, launchBrowser, menuOf, password } from './browser.mjs';

const samplePassword = process.env.LUMORA_SAMPLE_PASSWORD;
const accounts = [['sa', password], ['wangfang', samplePassword], ['lina', samplePassword]];

const isPageAddress = (url) => /\.asp$/i.test(new URL(url).pathname);

async function signIn(page, user, pw) {
  await page.goto(base + '/login.asp');
  await page.fill('input[name=username]', user);
  await page.fill('input[name=password]', pw);
  await Promise.all([page.waitForURL(/\/main\.asp$/), page.click('input[name=btnlogin]')]);
}

// The classic menu's entries that open in the work area, each once.
async function entriesOf(page) {
  const host = await frameOf(page, /\/MenuMain\.asp$/);
  await host.click('#b2');
  const menu = await frameOf(page, /\/Leftmenu\.asp$/i);
  const links = await menu.$$eval('a[target=detail]', (as) =>
    as.map((a) => ({ href: a.href, text: a.innerText.trim() })).filter((e) => e.text && !e.href.startsWith('javascript')));
  const seen = new Set();
  return links.filter((e) => !seen.has(e.href) && seen.add(e.href));
}

// Opens the address in the work area and waits until it has loaded. A wait
// page, whose refresh of 0 s leads on at once, has led to the page it
// stands for, and that has loaded.
async function openIn(detail, address) {
  const answer = await detail.goto(address, { waitUntil: 'load' });
  const refresh = /<meta\s+http-equiv="?refresh"?\s+content="0;\s*url=([^"]+)"/i.exec(await answer.text());
  if (refresh) {
    const next = new URL(refresh[1], answer.url()).href;
    await detail.waitForURL((u) => u.href === next);
  }
}

// A tab frame whose shown body is smaller than half the work area.
async function smallTabFrames(detail) {
  return detail.evaluate(() => {
    const table = document.getElementById('mainTable');
    if (!table) return [];
    const small = [];
    for (const f of table.querySelectorAll('iframe')) {
      const r = f.getBoundingClientRect();
      if (r.width === 0 && r.height === 0) continue;  // a hidden tab
      if (r.width < innerWidth / 2 || r.height < innerHeight / 2)
        small.push(f.getAttribute('src') + ' ' + Math.round(r.width) + 'x' + Math.round(r.height) +
                   ' in ' + innerWidth + 'x' + innerHeight);
    }
    return small;
  });
}

const faults = [];
const notBuilt = new Set();
const browser = await launchBrowser(['--autoplay-policy=no-user-gesture-required']);
try {
  for (const [user, pw] of accounts) {
    check(pw, 'a password for ' + user);
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    const page = await context.newPage();
    page.setDefaultTimeout(15000);
    // Windows an entry opens of its own are closed; dialogs are answered.
    context.on('page', (p) => { if (p !== page) p.close().catch(() => {}); });
    page.on('dialog', (d) => d.dismiss().catch(() => {}));
    let where = user + ': the main window';
    let entryUrl = '';
    page.on('pageerror', (e) => faults.push(where + ': script error: ' + e.message));
    page.on('response', (r) => {
      if (r.status() < 400) return;
      if (r.status() === 404 && isPageAddress(r.url()) &&
          ['document', 'frame', 'iframe'].includes(r.request().resourceType())) {
        notBuilt.add(new URL(r.url()).pathname);
        return;
      }
      faults.push(where + ': ' + r.status() + ' ' + r.url());
    });
    page.on('requestfailed', (r) => {
      const error = r.failure() ? r.failure().errorText : '';
      if (!/ERR_ABORTED/.test(error)) faults.push(where + ': failed ' + r.url() + ' ' + error);
    });

    await signIn(page, user, pw);
    await frameOf(page, /\/OA_MyToday\.asp$/i);
    await menuOf(page);
    const entries = await entriesOf(page);
    check(entries.length > 0, user + ' has ' + entries.length + ' menu entries');
    for (const e of entries) {
      where = user + ': ' + e.text + ' (' + e.href.replace(base, '') + ')';
      entryUrl = e.href;
      const detail = page.frame({ name: 'detail' });
      try {
        await openIn(detail, entryUrl);
      } catch (err) {
        faults.push(where + ': did not load: ' + err.message.split('\n')[0]);
        continue;
      }
      if (notBuilt.has(new URL(entryUrl).pathname)) continue;
      for (const s of await smallTabFrames(page.frame({ name: 'detail' })).catch(() => []))
        faults.push(where + ': a tab frame smaller than half the work area: ' + s);
    }
    check(true, user + ': every entry opened');

    // Two tab frames no menu entry opens: the schedule panel behind the
    // bottom bar's calendar, and the approval frame behind the approvers'
    // list (the head has the clerk's application waiting).
    const detail = page.frame({ name: 'detail' });
    where = user + ': the schedule panel';
    await openIn(detail, base + '/CalendarBottom.asp?TypeNumber=0');
    for (const s of await smallTabFrames(detail)) faults.push(where + ': a tab frame smaller than half the work area: ' + s);
    if (user === 'lina') {
      where = user + ': the approval frame';
      await openIn(detail, base + '/OA_Checklist.asp?TableType=I');
      await Promise.all([detail.waitForURL(/OA_CheckMain\.asp/), detail.click('img[src="images/ApplyEdit.gif"]')]);
      const small = await smallTabFrames(detail);
      for (const s of small) faults.push(where + ': a tab frame smaller than half the work area: ' + s);
      check(small.length === 0, 'the approval frame fills the work area');
    }
    await context.close();
  }
  console.log('entries of modules not built yet: ' + ([...notBuilt].sort().join(' ') || 'none'));
  check(faults.length === 0, 'no broken screen:\n  ' + faults.join('\n  '));
} finally {
  await browser.close();
}
