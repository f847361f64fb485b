// What the materials browser tests share: a signed-in page whose script
// errors and message boxes are collected (from its pop-ups too, once
// watched), and a material chosen in the picker a button opens.
import { signInAsSa, clickToClose } from '../e2e/browser.mjs';

// A page of a new context, signed in as sa; `watch(p)` collects a pop-up's
// errors and accepts its message boxes as well.
export async function signedInPage(browser) {
  const context = await browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(15000);
  const errors = [];
  const alerts = [];
  const watch = (p) => {
    p.on('pageerror', (e) => errors.push(e.message));
    p.on('dialog', async (d) => { alerts.push(d.message()); await d.accept(); });
  };
  watch(page);
  await signInAsSa(page);
  return { page, errors, alerts, watch };
}

// Opens the picker by `opener` (a function that makes the page open it),
// chooses the class 01 / 0101 and the nth material of its list, and waits
// until the picker has closed.
export async function pickMaterial(page, watch, opener, nth = 0) {
  const [picker] = await Promise.all([page.waitForEvent('popup'), opener()]);
  watch(picker);
  const content = await (await picker.waitForSelector('frame[name=eContent]')).contentFrame();
  await content.waitForSelector('select[name=reqlevel1] option[value="01"]', { state: 'attached' });
  await content.selectOption('select[name=reqlevel1]', '01');
  await content.selectOption('select[name=reqlevel2]', '0101');
  await Promise.all([content.waitForNavigation(), content.click('#submit1')]);
  await clickToClose(picker, content, `a:has-text("选择") >> nth=${nth}`);
}
