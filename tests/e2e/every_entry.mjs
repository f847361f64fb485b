// Opens every entry of the classic menu in the work area, as sa and as two
// sample staff (a clerk who applies and a department head who approves), at
// 1366 x 768, and fails on a broken screen: a picture, script, style sheet or
// frame that does not load, a script error, or a tab frame that does not
// fill the work area below its tabs. Entries of modules not built yet (their
// page answers 404) are listed apart.
// Then the pop-up windows that these pages and the main window's own frames
// (its tools pane shown) open, and the windows those open in turn: every
// click and link handler of a page and its frames runs with window.open
// and the picker taking the address down instead of opening it, and
// nothing it asks of the server goes out, nor does it lead the page on
// (the record form's 刷新 reloads it); of the addresses taken down,
// each page the page table marks as changing nothing on a GET is opened as
// its opener opens it (a window of its opener at the size it gives, or the
// picker called from the opener's own page, wherever that shows it), and
// must show every picture, script and style sheet it names, with no script
// error or error report; no frame of it holds more than it shows without a
// scroll bar (Chromium draws them, as on a desktop). Of a picker every
// control (and the close box of its dialog) must be clickable: scrolled
// into view, its centre lies in view and nothing covers it. Windows are
// followed two deep, the pickers any of them opens at every depth, each
// from every page that opens it; a picker's own 确定 and 关闭 are made
// inert, so that it stays open until its own pickers have been seen. Two
// pop-up forms whose pages save only on their own post are opened as well.
// Any other page such a window would load (a frame, a page it leads on to)
// is not loaded either; the pages left out are listed.
// Usage: node every_entry.mjs <base url> <sa password>; the sample's
// password comes from LUMORA_SAMPLE_PASSWORD, the page table from the
// program LUMORA_E2E_PAGE_LIST.
import { execFileSync } from 'node:child_process';
import {
  base, check, controlsOutOfReach, evaluateWhenReady, frameOf, launchBrowser, menuOf, openPickerFrom, openWindowFrom,
  password, placeOf, watchNavigations,
} from './browser.mjs';

const samplePassword = process.env.LUMORA_SAMPLE_PASSWORD;
const accounts = [['sa', password], ['wangfang', samplePassword], ['lina', samplePassword]];

const isPageAddress = (url) => /\.asp$/i.test(new URL(url).pathname);

// The page table: each address, in lower case, with its kind ("page" for
// an ordinary one).
const pageKinds = new Map(execFileSync(process.env.LUMORA_E2E_PAGE_LIST, { encoding: 'utf8' })
  .split('\n').filter(Boolean).map((line) => {
    const [address, kind] = line.split(' ');
    return [address.toLowerCase(), kind || 'page'];
  }));
const kindOf = (url) => pageKinds.get(new URL(url).pathname.toLowerCase());
// Two pop-up forms that save only what their form posts (the store room's
// also with "action" or "save" in its address); shown, the reply form
// clears the session's return address, which every list sets again.
const formShown = (url) => {
  const u = new URL(url);
  if (/^\/material\/MaterialStoreRoom(Add|Edit)\.asp$/i.test(u.pathname))
    return !u.searchParams.has('action') && !u.searchParams.has('save');
  return /^\/meetingroom\/MeetingFeedback\.asp$/i.test(u.pathname);
};
// What a pop-up window may load with a GET: a file, or a page that changes
// nothing on a GET (or one that streams a picture or answers script), or
// one of those forms.
const mayLoad = (url) => !isPageAddress(url) || ['view', 'media', 'script'].includes(kindOf(url)) || formShown(url);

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

// Runs in a frame: from now on its page starts no navigation of its own
// (a handler's reload or new address, a timer's, a pop-up's reloading its
// opener), so that it stays the page whose pop-ups are taken down and
// opened. The frame's next page, which only the test loads, is free again.
function holdStill() {
  if (window.lmxStill || !window.navigation) return;
  window.lmxStill = true;
  navigation.addEventListener('navigate', (e) => {
    if (e.cancelable) e.preventDefault();
  });
}

// Runs in a frame: every click and javascript: link handler of its page,
// with window.open and the picker taking the address down (what opens it
// and the window's features or size kept for later, and of a picker the
// page and size of its opener), and the boxes, form posts, history steps
// and closing (a picker's too) made inert. Links that open a new window are
// taken down as they stand.
function takeDownPopups() {
  const found = [];
  const inert = new Proxy(function () {}, {
    get: (t, k) => (k === Symbol.toPrimitive ? () => '' : inert),
    set: () => true,
    apply: () => inert,
  });
  const take = (how, url, options, features) => {
    if (url === undefined || url === null || /^\s*(#|$)/.test(String(url))) return;
    let href;
    try {
      href = new URL(String(url), document.baseURI).href;
    } catch (e) {
      return;
    }
    if (!/^https?:/.test(href)) return;
    let kept = null;
    try {
      kept = options ? JSON.parse(JSON.stringify(options)) : null;
    } catch (e) {
      kept = null;
    }
    found.push({ how, href, options: kept, features: features ? String(features) : '',
                 opener: location.href + ' at ' + innerWidth + 'x' + innerHeight });
  };
  window.lmxOpen = window.lmxOpen || window.open;
  window.lmxPicker = window.lmxPicker || window.pickerOpen;
  window.open = (url, name, features) => { take('open', url, null, features); return inert; };
  if (window.lmxPicker) window.pickerOpen = (url, options) => { take('picker', url, options); return inert; };
  window.alert = () => {};
  window.confirm = () => false;
  window.prompt = () => null;
  window.close = () => {};
  window.pickerClose = () => {};
  window.print = () => {};
  HTMLFormElement.prototype.submit = function () {};
  HTMLFormElement.prototype.requestSubmit = function () {};
  history.back = history.forward = history.go = () => {};
  for (const el of document.querySelectorAll('*')) {
    for (const name of ['onclick', 'ondblclick']) {
      if (!el.hasAttribute(name) || typeof el[name] !== 'function') continue;
      try {
        el[name].call(el, new MouseEvent(name.substring(2), { bubbles: true }));
      } catch (e) {
        // a handler that needs more than a click: nothing taken down
      }
    }
    if (el.tagName !== 'A') continue;
    const href = el.getAttribute('href') || '';
    if (/^\s*javascript:/i.test(href)) {
      try {
        (0, eval)(decodeURIComponent(href.replace(/^\s*javascript:/i, '')));
      } catch (e) {
        // as above
      }
    } else if (/^_blank$/i.test(el.getAttribute('target') || '')) {
      take('link', el.getAttribute('href'));
    }
  }
  return found;
}

// The frame and every frame inside it.
const framesOf = (frame) => [frame, ...frame.childFrames().flatMap(framesOf)];

const faults = [];
const notBuilt = new Set();
// Pages a pop-up window would load that may change data on a GET: not loaded.
const leftOut = new Set();
const pathOf = (url) => new URL(url).pathname;

// The pop-up window being opened: the prefix of its faults, and whether a
// window that opens now is it (others are closed as they open); the
// windows opened so far.
const popup = { where: '', opening: false, loads: 0, pickers: 0, deepest: 0 };

// How far the crawl goes: a window a page opens, and a window that one
// opens; the pickers of every window and picker it shows, however deep,
// but a chain of pickers longer than this is taken for a loop.
const kPopupDepth = 2;
const kPickerDepth = 8;

// Takes down the pop-up addresses of the frames' pages and opens, from the
// frame that names it, each one that may be loaded and that this account
// has not opened yet, and in turn the pop-ups of those; records what does
// not show in them. `blank`, a frame of the main window, is emptied after.
async function crawlPopups(context, page, frames, where, opened, blank) {
  // While handlers run nothing goes out; then only the GETs a pop-up window
  // may make, and the main window stays where it is.
  const state = { takingDown: true };
  const mainFrames = new Set(page.frames());
  const guard = (route) => {
    const r = route.request();
    let fromMain = false;
    try {
      fromMain = mainFrames.has(r.frame());
    } catch {
      fromMain = false;  // a window's first request comes before its frame
    }
    if (!state.takingDown && !(fromMain && r.isNavigationRequest())) {
      if (r.method() === 'GET' && mayLoad(r.url())) return route.continue();
      if (r.isNavigationRequest()) leftOut.add(pathOf(r.url()));
    }
    return route.abort('aborted');
  };
  await context.route('**/*', guard);
  try {
    await popupsOf(frames, where, opened, state, 1);
  } finally {
    // What the handlers left running (a timer that would lead on) ends
    // with its page, before anything may go out again.
    if (blank) await blank.goto('about:blank').catch(() => {});
    await context.unroute('**/*', guard);
  }
}

async function popupsOf(frames, where, opened, state, depth) {
  state.takingDown = true;
  // Where each frame sits, to find it again should its page be replaced.
  const places = frames.map(placeOf);
  for (const place of places) await evaluateWhenReady(place, holdStill).catch(() => {});
  const found = [];
  for (const place of places) {
    const taken = await evaluateWhenReady(place, takeDownPopups).catch(() => null);
    for (const item of taken ? taken.value : []) found.push({ opener: placeOf(taken.frame), item });
  }
  state.takingDown = false;
  for (const { opener, item } of found) {
    const url = item.href;
    const picker = item.how === 'picker';
    if (!picker && depth > kPopupDepth) continue;
    // A picker is judged from every page and size that opens it.
    const key = picker ? url + ' from ' + item.opener : url;
    if (opened.has(key) || new URL(url).origin !== new URL(base).origin) continue;
    opened.add(key);
    if (/^\/file\//i.test(pathOf(url))) continue;  // a record's stored file
    if (isPageAddress(url) && !kindOf(url)) {
      notBuilt.add(pathOf(url));
      continue;
    }
    if (!mayLoad(url)) {
      leftOut.add(pathOf(url));
      continue;
    }
    const there = where + ' → ' + url.replace(base, '');
    if (picker && depth > kPickerDepth) {
      faults.push(there + ': pickers more than ' + kPickerDepth + ' deep');
      continue;
    }
    await showPopup(opener, item, there, async (shown) => {
      await popupsOf(framesOf(shown), there, opened, state, depth + 1);
    });
  }
}

// Runs in a frame: what its page holds beyond the frame's width or height
// where no scroll bar shows (one shown takes room from the frame); '' when
// nothing, or when the frame is not shown.
function unseenPart() {
  const se = document.scrollingElement;
  if (!se || innerWidth === 0 || innerHeight === 0) return '';
  const unseen = [];
  if (se.scrollWidth > se.clientWidth && innerHeight === se.clientHeight) unseen.push(se.scrollWidth + ' wide');
  if (se.scrollHeight > se.clientHeight && innerWidth === se.clientWidth) unseen.push(se.scrollHeight + ' high');
  return unseen.length ? unseen.join(' and ') + ' in ' + innerWidth + 'x' + innerHeight : '';
}

// Opens the address as its opener would (a window of the page that names
// it, or the picker called there) and records a picture, script or style sheet that does not load in it, a
// script error, an error report, a frame holding more than it shows, and
// of a picker a control out of reach; `then` runs on its top frame before
// it closes.
async function showPopup(opener, item, where, then) {
  popup.where = where;
  popup.opening = true;
  let shown;
  try {
    shown = await (item.how === 'picker' ? openPickerFrom(opener, item.href, item.options)
                                         : openWindowFrom(opener, item.href, item.features));
  } catch (err) {
    faults.push(where + ': did not open: ' + err.message.split('\n')[0]);
    return;
  } finally {
    popup.opening = false;
  }
  ++popup.loads;
  if (item.how === 'picker') {
    ++popup.pickers;
    popup.deepest = Math.max(popup.deepest, where.split(' → ').length - 1);
  }
  try {
    const top = await shown.loaded();
    for (const f of framesOf(top)) {
      const seen = await f.evaluate(() => ({
        broken: [...document.images].filter((i) => i.getAttribute('src') && i.complete && i.naturalWidth === 0)
          .map((i) => i.src),
        report: / Routine : \S+\.\S+/.test(document.body ? document.body.innerText : ''),
      })).catch(() => ({ broken: [], report: false }));
      for (const b of seen.broken) faults.push(where + ': a broken picture ' + b);
      if (seen.report) faults.push(where + ': an error report in ' + f.url());
      const unseen = await f.evaluate(unseenPart).catch(() => '');
      if (unseen) faults.push(where + ': more than it shows, without a scroll bar: ' + unseen + ' (' + f.url() + ')');
      if (item.how !== 'picker') continue;
      const out = await f.evaluate(controlsOutOfReach, f === top && shown.kind === 'dialog');
      for (const o of out) faults.push(where + ': out of reach in ' + pathOf(f.url()) + ': ' + o);
    }
    if (!shown.gone()) await then(top);
  } catch (err) {
    if (!shown.gone()) faults.push(where + ': did not load: ' + err.message.split('\n')[0]);
  }
  await shown.close();
}

const browser = await launchBrowser(['--autoplay-policy=no-user-gesture-required'], { scrollBars: true });
try {
  for (const [user, pw] of accounts) {
    check(pw, 'a password for ' + user);
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    watchNavigations(context);
    const page = await context.newPage();
    page.setDefaultTimeout(15000);
    // Windows an entry opens of its own are closed; dialogs are answered.
    // A pop-up window being crawled stays open until it has been seen.
    context.on('page', (p) => {
      if (p === page) return;
      if (!popup.opening) {
        p.close().catch(() => {});
        return;
      }
      const where = popup.where;
      p.on('pageerror', (e) => faults.push(where + ': script error: ' + e.message));
      p.on('dialog', (d) => d.dismiss().catch(() => {}));
      p.on('response', (r) => { if (r.status() >= 400) faults.push(where + ': ' + r.status() + ' ' + r.url()); });
      p.on('requestfailed', (r) => {
        const error = r.failure() ? r.failure().errorText : '';
        if (!/ERR_ABORTED/.test(error)) faults.push(where + ': failed ' + r.url() + ' ' + error);
      });
    });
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
    const opened = new Set();  // pop-up addresses this account has met
    const loadsBefore = popup.loads, pickersBefore = popup.pickers;
    popup.deepest = 0;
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
      await crawlPopups(context, page, framesOf(detail), where, opened, detail);
    }
    check(true, user + ': every entry opened');

    // Two tab frames no menu entry opens: the schedule panel behind the
    // bottom bar's calendar, and the approval frame behind the approvers'
    // list (the head has the clerk's application waiting).
    const detail = page.frame({ name: 'detail' });
    where = user + ': the schedule panel';
    await openIn(detail, base + '/CalendarBottom.asp?TypeNumber=0');
    for (const s of await smallTabFrames(detail)) faults.push(where + ': a tab frame smaller than half the work area: ' + s);
    await crawlPopups(context, page, framesOf(detail), where, opened, detail);
    // The meetings to attend, where the start page's box leads: each opens
    // its reply form.
    where = user + ': the meetings to attend';
    await openIn(detail, base + '/meetingroom/OA_MeetingEnterList.asp');
    await crawlPopups(context, page, framesOf(detail), where, opened, detail);
    if (user === 'lina') {
      where = user + ': the approval frame';
      await openIn(detail, base + '/OA_Checklist.asp?TableType=I');
      await Promise.all([detail.waitForURL(/OA_CheckMain\.asp/), detail.click('img[src="images/ApplyEdit.gif"]')]);
      const small = await smallTabFrames(detail);
      for (const s of small) faults.push(where + ': a tab frame smaller than half the work area: ' + s);
      check(small.length === 0, 'the approval frame fills the work area');
      await crawlPopups(context, page, framesOf(detail), where, opened, detail);
    }
    // The main window's own frames, the tools pane of the left one shown.
    where = user + ': the main window';
    const left = await frameOf(page, /\/left\.asp$/i);
    await left.click('td:text-is("个人工具")');
    await frameOf(page, /\/Toolsmain\.asp$/i);
    await crawlPopups(context, page, framesOf(page.mainFrame()), where, opened);
    check(popup.loads > loadsBefore && popup.pickers > pickersBefore, user + ': ' + (popup.loads - loadsBefore) +
          ' pop-up windows opened of ' + opened.size + ' pop-up addresses, ' + (popup.pickers - pickersBefore) +
          ' of them pickers, the deepest picker ' + popup.deepest + ' levels down');
    await context.close();
  }
  console.log('entries of modules not built yet: ' + ([...notBuilt].sort().join(' ') || 'none'));
  console.log('pop-up pages not loaded, as they may change data on a GET: ' + ([...leftOut].sort().join(' ') || 'none'));
  check(faults.length === 0, 'no broken screen:\n  ' + faults.join('\n  '));
} finally {
  await browser.close();
}
