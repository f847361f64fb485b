// What the browser tests share: their arguments (the server's address and
// the sa password, from run.sh), the check that reports each step, and
// headless Chromium started the same way for every test.
import { chromium } from 'playwright-core';
import { execSync } from 'node:child_process';

export const [base, password] = process.argv.slice(2);

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execSync('command -v chromium', { encoding: 'utf8' }).trim() || '/usr/bin/chromium';
  } catch {
    return '/usr/bin/chromium';
  }
}

export function check(cond, what) {
  if (!cond) throw new Error('failed: ' + what);
  console.log('ok: ' + what);
}

// Whether the element comes into (or, with 'hidden', goes out of) view
// within a few seconds: a javascript: link runs after its click returns,
// so a loaded machine shows the change a moment later. It waits for what
// follows from an answer already received, never for the answer itself
// (see answered).
export async function becomes(locator, state = 'visible', timeout = 15000) {
  return locator.waitFor({ state, timeout }).then(() => true, () => false);
}

// Runs the action and waits until the page it starts in the frame (the
// page's own by default) has loaded. Where the answer comes back to the
// address already shown, waitForURL would be satisfied by the old page at
// once.
export async function loadsAgain(page, action, frame = page.mainFrame()) {
  const navigated = page.waitForEvent('framenavigated', { predicate: (f) => f === frame });
  await action();
  await navigated;
  await frame.waitForLoadState('load');
}

// Runs the action and waits until the answer to the first request whose
// address matches the pattern (and method, when given) has been read
// whole: what the action asked of the server has happened by then. The
// target is a page or a browser context (for requests of its pop-ups).
export async function answered(target, pattern, action, method) {
  const response = target.waitForEvent('response', {
    predicate: (r) => pattern.test(r.url()) && (!method || r.request().method() === method),
    timeout: 30000,
  });
  await action();
  const r = await response;
  await r.finished();
  return r;
}

// Runs the action and gives the text of the alert or confirm box it
// raises, or '' when none comes. The page must have a dialog handler of
// its own, which answers the box: the action waits for that answer.
export async function raises(page, action) {
  const box = page.waitForEvent('dialog').catch(() => null);
  await action();
  const raised = await box;
  return raised ? raised.message() : '';
}

// Clicks a control that closes its own window and waits until it has
// gone. The click may still be waiting on the window when it closes: that
// is what the control does, not a failure.
export async function clickToClose(win, target, selector) {
  const closed = win.waitForEvent('close');
  await target.click(selector, { noWaitAfter: true }).catch((e) => {
    if (!win.isClosed()) throw e;
  });
  await closed;
}

// Headless Chromium with the given switches besides the usual ones. With
// `scrollBars` its pages draw scroll bars, taking room, as a desktop
// browser does (headless hides them).
export async function launchBrowser(extraArgs = [], { scrollBars = false } = {}) {
  const args = ['--headless', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', ...extraArgs];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: chromiumPath(), args, timeout: 30000,
    ignoreDefaultArgs: scrollBars ? ['--hide-scrollbars'] : [] });
}

// The frame whose address matches, once it has loaded. One that its page
// replaces before it has loaded is looked up again.
export async function frameOf(page, pattern, timeout = 15000) {
  const matches = (f) => !f.isDetached() && pattern.test(f.url());
  for (;;) {
    const f = page.frames().find(matches) ||
      await page.waitForEvent('framenavigated', { predicate: matches, timeout }).catch((e) => {
        if (page.isClosed()) throw e;
        throw new Error('no frame ' + pattern + ' in ' + page.frames().map((x) => x.url()));
      });
    try {
      await f.waitForLoadState('load');
      return f;
    } catch (e) {
      if (!f.isDetached()) throw e;
    }
  }
}

// The navigations under way in each frame of a context: from its request
// until the request fails, its frame shows the page it brought, or the
// frame goes. watchNavigations starts it (before the context's first page,
// so that none is missed); it is started once.
const watches = new WeakMap();

export function watchNavigations(context) {
  if (watches.has(context)) return watches.get(context);
  const pending = new Map();  // frame -> its navigation requests under way
  const waiting = new Map();  // frame -> what waits until it has none
  const settle = (frame, request) => {
    const mine = pending.get(frame);
    if (!mine || (request && !mine.delete(request))) return;
    if (request && mine.size) return;
    pending.delete(frame);
    for (const done of waiting.get(frame) || []) done();
    waiting.delete(frame);
  };
  const frameOfRequest = (r) => {
    try {
      return r.frame();
    } catch {
      return null;  // a new window's first request comes before its frame
    }
  };
  const watchPage = (p) => {
    p.on('framenavigated', (f) => settle(f));
    p.on('framedetached', (f) => settle(f));
    p.on('close', () => { for (const f of [...pending.keys()]) if (f.page() === p) settle(f); });
  };
  context.on('request', (r) => {
    if (!r.isNavigationRequest()) return;
    const f = frameOfRequest(r);
    if (!f) return;
    if (!pending.has(f)) pending.set(f, new Set());
    pending.get(f).delete(r.redirectedFrom());  // a redirect goes on as this request
    pending.get(f).add(r);
  });
  context.on('requestfailed', (r) => { const f = frameOfRequest(r); if (f) settle(f, r); });
  // An answer that brings no page (no content, a download) leaves the frame where it was.
  context.on('requestfinished', async (r) => {
    const f = frameOfRequest(r);
    if (!f || !pending.get(f)?.has(r)) return;
    const answer = await r.response().catch(() => null);
    if (!answer || [204, 205].includes(answer.status()) || /attachment/i.test(answer.headers()['content-disposition'] || ''))
      settle(f, r);
  });
  context.on('page', watchPage);
  context.pages().forEach(watchPage);
  const watch = {
    // Until no navigation of the frame is under way; the limit is a safety
    // net for one that never ends.
    quiet: (frame, timeout = 30000) => {
      if (!pending.has(frame)) return Promise.resolve();
      return new Promise((done, fail) => {
        const limit = setTimeout(() => fail(new Error('a navigation of ' + frame.url() + ' did not end')), timeout);
        if (!waiting.has(frame)) waiting.set(frame, []);
        waiting.get(frame).push(() => { clearTimeout(limit); done(); });
      });
    },
    busy: (frame) => pending.has(frame),
  };
  watches.set(context, watch);
  return watch;
}

// Where the frame sits in its page, taken while it is there, to find it
// again once a page above it has been replaced: its index among its
// parent's frames at each level from the top.
export function placeOf(frame) {
  const path = [];
  for (let f = frame; f.parentFrame(); f = f.parentFrame()) path.unshift(f.parentFrame().childFrames().indexOf(f));
  return { page: frame.page(), path, frame };
}

// What says that the page a call ran in went away under it.
const wentAway = (e) => /Execution context was destroyed|Frame was detached|frame got detached/i.test(e.message);

// Until the frame's page has had its load event, told by the page itself:
// Playwright tells none of a frame whose first page the test refused, and
// waits for one there. The limit is a safety net.
async function loadOf(frame, timeout = 30000) {
  let limit;
  const late = new Promise((done, fail) => {
    limit = setTimeout(() => fail(new Error('the page of ' + frame.url() + ' did not load')), timeout);
  });
  try {
    await Promise.race([late, frame.evaluate(() => document.readyState === 'complete' ||
      new Promise((done) => addEventListener('load', done, { once: true })))]);
  } finally {
    clearTimeout(limit);
  }
}

// The frame at the place once it has loaded, a navigation under way in it
// (or above it) waited for: the frame itself while it stays, else the one
// its page put there.
async function readyAt(place, watch, frame) {
  // A safety net: a page that leads on every time it is asked is a loop.
  for (let tries = 1; ; ++tries) {
    let f = frame && !frame.isDetached() ? frame : place.page.mainFrame();
    try {
      if (f === place.page.mainFrame()) {
        for (const i of place.path) {
          await watch.quiet(f);
          await loadOf(f);
          const next = f.childFrames()[i];
          if (!next) throw new Error('no frame at ' + place.path.join('/') + ' of ' + place.page.url());
          f = next;
        }
      }
      await watch.quiet(f);
      await loadOf(f);
    } catch (e) {
      if (!wentAway(e) || tries >= 10) throw e;
      if (f.isDetached()) frame = null;
      continue;
    }
    if (!watch.busy(f) && !f.isDetached()) return f;
  }
}

// Runs fn(arg) in the page of the frame (or of the frame at a place taken
// with placeOf), as a step that acts on an opener or a dialog does: once
// the frame is ready (a navigation under way waited for, then its load),
// in the frame looked up again when its page replaced it, and made again
// in the page that follows when the page it ran in went away under the
// call. Gives the frame it ran in and what fn gave. fn does its work at
// once, not after a wait of its own, so a call cut off has done nothing.
// `before` runs just before each call (to start waiting for what the call
// brings about).
export async function evaluateWhenReady(where, fn, arg, before = () => {}) {
  const place = where.path ? where : placeOf(where);
  let frame = place.frame;
  const watch = watchNavigations(contextOf(place));
  for (let tries = 1; ; ++tries) {
    frame = await readyAt(place, watch, frame);
    before();
    try {
      return { frame, value: await frame.evaluate(fn, arg) };
    } catch (e) {
      if (!wentAway(e) || tries >= 10) throw e;
    }
  }
}

// The main window's menu, once it has loaded (the main window's load
// waits for it: its wait page refreshes at once). Building the menu marks
// the session as a folder or plan maintainer, which those pages ask for.
export async function menuOf(page) {
  return frameOf(page, /\/(treemenu|Leftmenu)\.asp$/i);
}

// Waits until the bars of the layer library's menu in the target have
// stopped sliding.
export async function barsAtRest(target) {
  await target.waitForFunction(() => Array.prototype.every.call(menulayer, (l) => !l.slideActive));
}

// Signs in as sa through the login form; the main window opens.
export async function signInAsSa(page) {
  await signInAs(page, 'sa', password);
}

// Signs in as the account through the login form; the main window opens.
export async function signInAs(page, user, pw) {
  await page.goto(base + '/');
  await page.waitForURL(/\/login\.asp/);
  await page.fill('input[name=username]', user);
  await page.fill('input[name=password]', pw);
  await page.click('input[name=btnlogin]');
  await page.waitForURL(/\/main\.asp$/);
}

// Answers the page's alert and confirm boxes: accepts each, or dismisses
// the next one after `dismissNext()`; `last()` is the latest box's text.
export function answerDialogs(page) {
  const boxes = { messages: [], dismissing: false };
  boxes.dismissNext = () => { boxes.dismissing = true; };
  boxes.last = () => boxes.messages[boxes.messages.length - 1];
  page.on('dialog', async (d) => {
    boxes.messages.push(d.message());
    if (boxes.dismissing) {
      boxes.dismissing = false;
      await d.dismiss();
    } else {
      await d.accept();
    }
  });
  return boxes;
}

// Installs the browser's clock in a new context, before its first page,
// and holds it still: its timers then fire only when the test moves it
// (runFor). Installed alone, the clock goes on with the wall clock.
export async function stillClock(context) {
  await context.clock.install();
  await context.clock.pauseAt(Date.now() + 1000);
}

// Runs in a frame: the controls of its page (fields, buttons, links,
// elements with a click handler), and with `besideFrame` those of the box
// that holds this frame in its parent's page (a dialog's title bar), that
// a user cannot click: scrolled into view as far as anything scrolls, the
// centre of each must lie inside the view of its page and of every page
// the frame is shown in, and be the control there, not something over it.
// Each is given with why.
export function controlsOutOfReach(besideFrame) {
  const kControls = 'input:not([type=hidden]), select, textarea, button, a[href], [onclick], [ondblclick], [role=button]';
  const name = (el) => !el ? 'nothing' : el.tagName.toLowerCase() +
    (el.id ? '#' + el.id : '') + (el.getAttribute('name') ? '[name=' + el.getAttribute('name') + ']' : '') +
    (el.value && typeof el.value === 'string' && el.tagName === 'INPUT' ? ' "' + el.value + '"' :
     ' "' + (el.textContent || el.title || '').trim().slice(0, 20) + '"');
  const shown = (el) => el.getClientRects().length > 0 && el.ownerDocument.defaultView.getComputedStyle(el).visibility === 'visible';
  // Why a click at the control's centre does not land on it, or ''.
  const whyNot = (el) => {
    el.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const r = el.getBoundingClientRect();
    let x = r.left + r.width / 2, y = r.top + r.height / 2;
    let win = el.ownerDocument.defaultView, target = el;
    for (;;) {
      const doc = win.document;
      const view = doc.scrollingElement || doc.documentElement;
      const where = new URL(doc.URL).pathname + ' (' + view.clientWidth + 'x' + view.clientHeight + ')';
      if (x < 0 || y < 0 || x >= view.clientWidth || y >= view.clientHeight)
        return 'its centre (' + Math.round(x) + ', ' + Math.round(y) + ') lies outside ' + where;
      const hit = doc.elementFromPoint(x, y);
      if (!hit || !(hit === target || target.contains(hit))) return 'covered by ' + name(hit) + ' in ' + where;
      const frame = win.frameElement;
      if (!frame) return '';
      const fr = frame.getBoundingClientRect(), style = win.parent.getComputedStyle(frame);
      x += fr.left + frame.clientLeft + parseFloat(style.paddingLeft);
      y += fr.top + frame.clientTop + parseFloat(style.paddingTop);
      target = frame;
      win = win.parent;
    }
  };
  const controls = [...document.querySelectorAll(kControls)];
  if (besideFrame && window.frameElement) controls.push(...window.frameElement.parentElement.querySelectorAll(kControls));
  const out = [];
  for (const el of controls) {
    if (!shown(el)) continue;
    const why = whyNot(el);
    if (why) out.push(name(el) + ': ' + why);
  }
  return out;
}

// The browser context of a frame or a place.
const contextOf = (where) => (where.path ? where.page : where.page()).context();

// Opens a window as the opener's page would: window.open there, with the
// features it gives (the browser's own open where a test has replaced it,
// kept as window.lmxOpen). Its opener is a frame or a place (placeOf); a
// navigation there is waited for first.
export async function openWindowFrom(opener, href, features) {
  let opens;
  await evaluateWhenReady(opener, ({ href, features }) => {
    if (window.lmxOpen) window.open = window.lmxOpen;
    window.open(href, '_blank', features);
  }, { href, features }, () => {
    opens = contextOf(opener).waitForEvent('page', { timeout: 15000 });
    opens.catch(() => {});  // awaited below unless the call fails first
  });
  const win = await opens;
  return {
    kind: 'window',
    loaded: async () => {
      await win.waitForLoadState('load', { timeout: 15000 });
      return win.mainFrame();
    },
    gone: () => win.isClosed(),
    close: () => win.close().catch(() => {}),
  };
}

// Opens a picker as the opener's page would: the site's picker called
// there (the picker's own where a test has replaced it, kept as
// window.lmxPicker), which shows it in a window of its own or in a dialog
// over some page of the window; a window narrower or lower than the
// options ask is refused. Its opener is a frame or a place (placeOf); a
// navigation there is waited for first.
export async function openPickerFrom(opener, href, options) {
  let opens;
  const { frame, value: inWindow } = await evaluateWhenReady(opener, ({ href, options }) => {
    if (window.lmxOpen) window.open = window.lmxOpen;
    window.lmxShown = (window.lmxPicker || window.pickerOpen)(href, Object.assign({}, options), () => {});
    return !!window.lmxShown.popup;
  }, { href, options }, () => {
    opens = contextOf(opener).waitForEvent('page', { timeout: 15000 }).catch(() => null);
  });
  if (inWindow) {
    const win = await opens;
    if (!win) throw new Error('no window came');
    return {
      kind: 'window',
      loaded: async () => {
        await win.waitForLoadState('load', { timeout: 15000 });
        const [w, h] = await win.evaluate(() => [innerWidth, innerHeight]);
        if (options && (w < options.width || h < options.height))
          throw new Error('a window of ' + w + 'x' + h + ' for a picker of ' + options.width + 'x' + options.height);
        return win.mainFrame();
      },
      gone: () => win.isClosed(),
      close: () => win.close().catch(() => {}),
    };
  }
  // The dialog's frame, once its page has loaded.
  return {
    kind: 'dialog',
    loaded: async () => {
      await frame.waitForFunction(() => {
        try {
          const w = window.lmxShown.win;
          return w.location.href !== 'about:blank' && w.document.readyState === 'complete';
        } catch (e) {
          return false;
        }
      }, null, { timeout: 15000 });
      const element = await frame.evaluateHandle(() => window.lmxShown.win.frameElement);
      return element.asElement().contentFrame();
    },
    gone: () => frame.isDetached(),
    // By its close box.
    close: () => frame.evaluate(() => {
      const f = window.lmxShown.win.frameElement;
      if (f) f.parentElement.querySelector('[role=button]').click();
    }).catch(() => {}),
  };
}
