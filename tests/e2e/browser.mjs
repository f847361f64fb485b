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

// Runs the action and waits until the page it starts has loaded. Where the
// answer comes back to the address already shown, waitForURL would be
// satisfied by the old page at once.
export async function loadsAgain(page, action) {
  const navigated = page.waitForEvent('framenavigated', { predicate: (f) => f === page.mainFrame() });
  await action();
  await navigated;
  await page.waitForLoadState('load');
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

// The frame whose address matches, once it has loaded.
export async function frameOf(page, pattern, timeout = 15000) {
  const until = Date.now() + timeout;
  for (;;) {
    const f = page.frames().find((fr) => pattern.test(fr.url()));
    if (f) {
      await f.waitForLoadState('load');
      return f;
    }
    if (Date.now() > until) throw new Error('no frame ' + pattern + ' in ' + page.frames().map((x) => x.url()));
    await page.waitForTimeout(100);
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
