// The kit's openers, on small pages of the test's own: a window or a
// picker asked of a frame whose page moves at that moment is opened from
// the page that follows, once it has loaded, not failed and not opened
// from the page that went. The frame's page is on its way to the next
// (its answer held until the call has been made), has come but not loaded
// (a script of it held), or the frame has gone with the page around it,
// which put a new one in its place.
// Usage: node opener_moves.mjs <base url> <sa password>.
import {
  base, check, launchBrowser, loadsAgain, openPickerFrom, openWindowFrom, placeOf, watchNavigations,
} from './browser.mjs';

// The host page frames the opener; each load of it frames a new page
// (h1, h2, ...); the opener's next page holds, with `late`, a script that
// comes before the picker's.
const page = (head, body) => '<html><head>' + head + '</head><body style="margin:0">' + body + '</body></html>';
const picker = '<script src="/picker.js"></script>';
const pages = {
  host: (n) => page('', '<iframe src="opener.htm?n=h' + n + '" style="width:600px;height:400px;border:0"></iframe>'),
  opener: (q) => page((q.has('late') ? '<script src="late.js"></script>' : '') + picker, '<div id="n">' + q.get('n') + '</div>'),
  popup: () => page('', '<div id="popup">the pop-up</div>'),
};

// A resource of the pages the test holds back: it answers once released.
function held() {
  let release, seen;
  const asked = new Promise((done) => { seen = done; });
  const answer = new Promise((done) => { release = done; });
  return { asked, release, take: () => { seen(); return answer; } };
}

// How the opener's page moves, started once its place has been taken;
// each gives the page the pop-up must be opened from and, when the move is
// held, releases it once the call is under way.
const moves = {
  'on its way to the next page': async ({ opener, hold }) => {
    const next = hold('/fixture/opener.htm');
    await opener.evaluate(() => { location.href = 'opener.htm?n=next'; });
    await next.asked;
    return { from: 'next', release: next.release };
  },
  'come but not loaded': async ({ opener, hold }) => {
    const late = hold('/fixture/late.js');
    await opener.evaluate(() => { location.href = 'opener.htm?n=next&late=1'; });
    await late.asked;
    return { from: 'next', release: late.release };
  },
  'gone with the page around it': async ({ host }) => {
    await loadsAgain(host, () => host.reload());
    return { from: 'h2', release: () => {} };
  },
};

const kinds = {
  window: (where) => openWindowFrom(where, base + '/fixture/popup.htm', 'width=300,height=200'),
  picker: (where) => openPickerFrom(where, base + '/fixture/popup.htm', { width: 200, height: 100 }),
};

const browser = await launchBrowser();
try {
  for (const [moveName, move] of Object.entries(moves)) {
    for (const [kind, open] of Object.entries(kinds)) {
      const name = 'a ' + kind + ' asked of an opener ' + moveName;
      const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
      watchNavigations(context);
      const errors = [];
      context.on('page', (p) => p.on('pageerror', (e) => errors.push(e.message)));
      // Each pop-up's request says which page asked for it.
      const askedBy = [];
      let hostLoads = 0;
      const holds = new Map();
      await context.route(base + '/fixture/**', async (route) => {
        const url = new URL(route.request().url());
        const file = url.pathname.replace('/fixture/', '');
        const hold = holds.get(url.pathname);
        if (hold) {
          holds.delete(url.pathname);
          await hold.take();
        }
        if (file === 'popup.htm') askedBy.push(new URL(route.request().headers().referer || base).searchParams.get('n'));
        const body = file === 'host.htm' ? pages.host(++hostLoads)
          : file === 'opener.htm' ? pages.opener(url.searchParams)
          : file === 'popup.htm' ? pages.popup()
          : file === 'late.js' ? '' : null;
        if (body === null) return route.fulfill({ status: 404 });
        return route.fulfill({ contentType: file.endsWith('.js') ? 'text/javascript' : 'text/html; charset=utf-8', body });
      });
      const host = await context.newPage();
      host.setDefaultTimeout(15000);
      await host.goto(base + '/fixture/host.htm', { waitUntil: 'load' });
      const opener = host.mainFrame().childFrames()[0];
      const place = placeOf(opener);
      const { from, release } = await move({
        host, opener,
        hold: (path) => { const h = held(); holds.set(path, h); return h; },
      });
      const shown = open(place);
      shown.catch(() => {});  // awaited below
      // The call has reached the page (what it asks there is answered in
      // turn) before the page may move on.
      await host.evaluate(() => 0);
      release();
      let fault = '';
      let top = null;
      try {
        top = await (await shown).loaded();
      } catch (e) {
        fault = e.message.split('\n')[0];
      }
      check(top && !fault && /\/fixture\/popup\.htm$/.test(top.url()), name + ': opens and loads' + (fault ? ' (' + fault + ')' : ''));
      check(askedBy.join() === from, name + ': asked for by the page ' + from + ' (' + askedBy.join() + ')');
      check(errors.length === 0, name + ': no script error ' + errors.join(' | '));
      await context.close();
    }
  }
} finally {
  await browser.close();
}
