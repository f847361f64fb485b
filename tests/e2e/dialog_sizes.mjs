// Opens five small dialogs as their openers open them, each at the size its
// opener gives, and fails when one holds more than it shows: the work-log
// search from the department and the all-staff overview, the plan search
// from the progress list and the meeting search from the list of all
// meetings (each in the picker's dialog inside the work area), the
// store-room add and edit windows and the meeting reply window.
// Chromium draws its scroll bars here, as on a desktop, so a scroll bar
// the content would need takes room as well.
// Usage: node dialog_sizes.mjs <base url> <sa password>; runs on the sample
// (lina is asked to the meeting 2), whose password comes from
// LUMORA_SAMPLE_PASSWORD.
import { base, check, evaluateWhenReady, launchBrowser, menuOf, password, signInAs } from './browser.mjs';

// Runs in a frame: what its page holds beyond what it shows, or ''.
function holdsMore() {
  const se = document.scrollingElement;
  if (se.scrollWidth <= se.clientWidth && se.scrollHeight <= se.clientHeight) return '';
  return se.scrollWidth + 'x' + se.scrollHeight + ' in ' + se.clientWidth + 'x' + se.clientHeight +
         ' of ' + innerWidth + 'x' + innerHeight;
}

const faults = [];
async function fits(name, frame, size) {
  const { frame: dialog, value: shown } = await evaluateWhenReady(frame, () => [innerWidth, innerHeight]);
  check(shown[0] === size[0] && shown[1] === size[1], name + ' opens at ' + size.join('x') + ' (' + shown.join('x') + ')');
  const { value: more } = await evaluateWhenReady(dialog, holdsMore);
  if (more) faults.push(name + ': ' + more);
}

const browser = await launchBrowser([], { scrollBars: true });
try {
  const signedIn = async (user, pw) => {
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    const page = await context.newPage();
    page.setDefaultTimeout(15000);
    page.on('dialog', (d) => d.dismiss().catch(() => {}));
    await signInAs(page, user, pw);
    await menuOf(page);
    const detail = page.frame({ name: 'detail' });
    return { context, page, detail };
  };
  // The picker's dialog that the button opens over the work area.
  const inPicker = async (detail, address, button, pattern) => {
    await detail.goto(base + address, { waitUntil: 'load' });
    await detail.click(button);
    const frame = await detail.waitForFunction((p) => {
      const f = [...document.querySelectorAll('iframe')].find((e) => new RegExp(p).test(e.src));
      return f && f.contentDocument && f.contentDocument.readyState === 'complete';
    }, pattern.source).then(() => detail.childFrames().find((f) => pattern.test(f.url())));
    return frame;
  };
  // The window the link or button opens.
  const inWindow = async (context, detail, address, selector) => {
    await detail.goto(base + address, { waitUntil: 'load' });
    const [win] = await Promise.all([context.waitForEvent('page'), detail.click(selector)]);
    await win.waitForLoadState('load');
    return win;
  };

  const sa = await signedIn('sa', password);
  await fits('Log_Search.asp?action=total',
             await inPicker(sa.detail, '/workplan/OA_workLogListS.asp?action=total', 'input[name=btnSearch]', /Log_Search\.asp/),
             [355, 370]);
  await fits('OA_DoSearchcondition.asp',
             await inPicker(sa.detail, '/workplan/OA_ProjectList.asp?CatNumber=0', 'input[value="查询"]', /OA_DoSearchcondition\.asp/),
             [310, 200]);
  await fits('OA_Condition.asp',
             await inPicker(sa.detail, '/meetingroom/OA_MeetingALLList.asp', '#btnSearch', /OA_Condition\.asp/),
             [300, 300]);
  for (const [name, selector] of [['MaterialStoreRoomAdd.asp', '#BtnClear'],
    ['MaterialStoreRoomEdit.asp', 'a[onclick*="MaterialStoreRoomEdit.asp"]']]) {
    const win = await inWindow(sa.context, sa.detail, '/material/MaterialStoreRoom.asp', selector);
    await fits(name, win.mainFrame(), [250, 110]);
    await win.close();
  }
  await sa.context.close();

  const lina = await signedIn('lina', process.env.LUMORA_SAMPLE_PASSWORD);
  await fits('Log_Search.asp?action=sub',
             await inPicker(lina.detail, '/workplan/OA_workLogListS.asp?action=sub', 'input[name=btnSearch]', /Log_Search\.asp/),
             [355, 370]);
  const reply = await inWindow(lina.context, lina.detail, '/meetingroom/OA_MeetingEnterList.asp',
                               'a[onclick*="MeetingFeedback.asp?OAID=2"]');
  await fits('MeetingFeedback.asp', reply.mainFrame(), [500, 330]);
  await lina.context.close();

  check(faults.length === 0, 'every dialog shows all it holds:\n  ' + faults.join('\n  '));
} finally {
  await browser.close();
}
