// The page where a player's browser falls short: no indexedDB, a module that is missing or broken,
// no WebAssembly or JavaScript, a hidden tab, a player with only a gamepad, F1 and the pause
// menu's SETTINGS, a window smaller than the picture, and the content-named program files.
// Usage: node tests/web/faults_test.mjs OUT (a folder made by tools/build_web.sh)
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import {
  CHROMIUM_ARGS, check, count, finish, menuShown, newPage, openBrowser, openGame, outFolder, pixels,
  press, shipShown, sleep, startServer, waitFor,
} from './page_lib.mjs';

const out = outFolder('node tests/web/faults_test.mjs OUT');
const { server, port } = await startServer(out);
const url = `http://127.0.0.1:${port}/index.html`;

// The text a player reads on the page: the visible sentences over the game.
const sayings = (page) => page.evaluate(() => Array.from(document.querySelectorAll('.say'))
  .filter((p) => !p.hidden && p.offsetParent !== null).map((p) => p.textContent.trim()).join(' | '));

// A pad the page sees through navigator.getGamepads, moved by the test; and a tab the test hides,
// as the browser would when the player switches tabs.
const FAKE_PAD_AND_TAB = `
  window.__pad = { connected: true, mapping: 'standard', id: 'test pad', index: 0, timestamp: 0,
                   axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
  navigator.getGamepads = () => [window.__pad];
  window.__press = (b, down) => { window.__pad.buttons[b] = { pressed: down, value: down ? 1 : 0 }; };
  let hidden = false;
  Object.defineProperty(Document.prototype, 'hidden', { get: () => hidden, configurable: true });
  Object.defineProperty(Document.prototype, 'visibilityState', { get: () => hidden ? 'hidden' : 'visible',
                                                                 configurable: true });
  window.__hide = (h) => { hidden = h; document.dispatchEvent(new Event('visibilitychange')); };
  // The browser's rule that sound starts only after the player did something: music refuses to
  // play until the test lets it, as a browser does until a key, a click or a pad button.
  window.__soundAllowed = false;
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function() {
    if (!window.__soundAllowed) return Promise.reject(new DOMException('not yet', 'NotAllowedError'));
    return play.call(this);
  };
`;

// The page's service worker would answer from its copy the requests these tests spoil on their way.
const context = await openBrowser({ context: { serviceWorkers: 'block' } });
try {
  // 1. No indexedDB: the menu, a run, and one sentence saying that nothing is kept.
  {
    const page = await newPage(context, 'no indexedDB');
    await page.addInitScript(() => { Object.defineProperty(window, 'indexedDB', { value: undefined }); });
    await openGame(page, url);
    check(await menuShown(page), 'without indexedDB the menu appears');
    check(/keeps nothing/.test(await sayings(page)), 'without indexedDB the page says the records are not kept');
    await press(page, 'z');
    await waitFor('without indexedDB a run plays', () => shipShown(page), 10000);
    await press(page, 't');
    await page.close();
  }

  // 2. Every way the program can fail to start leaves a sentence on the page, never black.
  const startFaults = [
    { what: 'a missing module (404)', route: ['**/*.wasm', (route) => route.fulfill({ status: 404, body: 'no' })],
      says: /cannot start.*404/ },
    { what: 'a truncated module',
      route: ['**/*.wasm', async (route) => {
        const whole = await (await route.fetch()).body();
        await route.fulfill({ status: 200, contentType: 'application/wasm', body: whole.subarray(0, whole.length >> 1) });
      }],
      says: /cannot start.*damaged, incomplete or refused/ },
    { what: 'a missing script (404)', route: ['**/vandrel.*.js', (route) => route.fulfill({ status: 404, body: 'no' })],
      says: /cannot start.*script/ },
    { what: 'WebAssembly switched off', init: () => { delete window.WebAssembly; }, says: /no WebAssembly/ },
    { what: 'a module the browser refuses',
      init: () => { WebAssembly.instantiate = () => Promise.reject(new WebAssembly.CompileError('refused by policy')); },
      says: /cannot start.*refused by this browser \(refused by policy\)/ },
  ];
  for (const fault of startFaults) {
    const page = await newPage(context, fault.what);
    if (fault.route) await page.route(...fault.route);
    if (fault.init) await page.addInitScript(fault.init);
    await page.goto(url);
    let said = '';
    await waitFor(`${fault.what}: a sentence on the page`, async () => fault.says.test(said = await sayings(page)), 15000);
    check(fault.says.test(said), `${fault.what}: the page says "${said}"`);
    await page.close();
  }
  {
    // Progress while the module arrives: held back for a second here.
    const page = await newPage(context, 'slow module');
    await page.route('**/*.wasm', async (route) => {
      await sleep(1000);
      await route.continue();
    });
    await page.goto(url);
    await sleep(300);
    check(/Loading the game/.test(await sayings(page)), 'while the module loads the page says so');
    await page.waitForFunction(() => window.vandrelFirstFrameMs !== undefined, null, { timeout: 30000 });
    check(await sayings(page) === '', 'once the game shows, the loading line is gone');
    await page.close();
  }
  {
    const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS });
    const page = await (await browser.newContext({ javaScriptEnabled: false })).newPage();
    await page.goto(url);
    check(/runs on JavaScript/.test(await page.innerText('body')), 'without JavaScript the page says the game needs it');
    await browser.close();
  }

  // 3 and 4. Sound and the restart screen with a pad, a click, Escape and a hidden tab.
  {
    const page = await newPage(context, 'sound');
    await page.addInitScript(FAKE_PAD_AND_TAB);
    await openGame(page, url);
    const sound = () => page.evaluate(() => window.vandrelSound());
    // A stage started with the pad's A: its music waits for the browser's leave.
    await page.evaluate(() => window.__press(0, true));
    await sleep(200);
    await page.evaluate(() => window.__press(0, false));
    await waitFor('the pad\'s A starts a stage', () => shipShown(page), 10000);
    check((await sound()).blocked, 'before the player did anything the music waits');
    // The browser lets sound start on a pad button; the page must then start it.
    await page.evaluate(() => { window.__soundAllowed = true; window.__press(2, true); });
    await waitFor('a pad button starts the music', async () => (await sound()).music, 10000);
    await page.evaluate(() => window.__press(2, false));

    await page.evaluate(() => window.__hide(true));
    await sleep(300);
    const hiddenAt = await page.evaluate(() => window.vandrelPresents);
    await sleep(500);
    const hidden = await sound();
    check(!hidden.music && hidden.context !== 'running', 'while the tab is hidden the music and effects are paused');
    check(await page.evaluate(() => window.vandrelPresents) === hiddenAt, 'while the tab is hidden the game stands still');
    await page.evaluate(() => window.__hide(false));
    await waitFor('the music goes on when the tab shows again', async () => (await sound()).music, 10000);

    // Escape in a stage asks first, as in the window; Z answers yes.
    await press(page, 'Escape');
    await sleep(300);
    await press(page, 'z');
    await waitFor('Escape leaves the game for the restart screen', async () => !(await menuShown(page)), 10000);
    check(!(await sound()).music, 'on the restart screen the music is paused');
    await page.evaluate(() => window.__press(0, true));
    await waitFor('a pad button leaves the restart screen', () => menuShown(page), 10000);
    await page.evaluate(() => window.__press(0, false));
    await waitFor('the menu\'s music plays again', async () => (await sound()).music, 10000);
    await press(page, 'Escape');
    await sleep(400);
    await page.click('#screen');
    await waitFor('a click leaves the restart screen', () => menuShown(page), 10000);
    await page.close();
  }

  // 6. F1 opens the settings in the page, and the browser's own F1 is held back; so does the
  // pause menu's SETTINGS.
  {
    const page = await newPage(context, 'F1');
    await openGame(page, url);
    await page.evaluate(() => window.addEventListener('keydown', (e) => { window.__prevented = e.defaultPrevented; }));
    await press(page, 'F1');
    await waitFor('F1 opens the settings screen', async () => !(await menuShown(page)) &&
                  count(await pixels(page, 0, 0, 800, 600), 0) < 800 * 600, 10000);
    check(await page.evaluate(() => window.__prevented === true), 'F1 is kept from the browser');
    await press(page, 'F1');
    await waitFor('F1 closes it again', () => menuShown(page), 10000);
    await press(page, 'z');
    await waitFor('Z starts a stage', () => shipShown(page), 10000);
    await press(page, 'p');
    await press(page, 'ArrowDown', 2);
    await press(page, 'z');
    await sleep(300);
    const settings = await pixels(page, 0, 0, 800, 600);
    await sleep(500);
    check((await pixels(page, 0, 0, 800, 600)).join() === settings.join() && count(settings, 0) < 800 * 600 &&
          !(await shipShown(page)), 'the pause menu\'s SETTINGS opens the settings screen');
    await page.close();
  }

  // 7. Below 1x the picture is scaled smoothly: the grid's lines (every 100th column, even ones)
  // stay visible, where sharp pixels would drop every other column.
  {
    const page = await newPage(context, 'small window');
    await page.setViewportSize({ width: 400, height: 300 });
    await openGame(page, url);
    const shot = await page.screenshot({ type: 'png' });
    const columns = await page.evaluate(async (png) => {
      const image = await createImageBitmap(new Blob([new Uint8Array(png)], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(image.width, image.height);
      const g = canvas.getContext('2d');
      g.drawImage(image, 0, 0);
      const lit = [];
      for (const x of [0, 50, 100, 150]) {
        const data = g.getImageData(x, 0, 1, 300).data;
        let n = 0;
        for (let i = 0; i < data.length; i += 4) n += data[i] + data[i + 1] + data[i + 2] > 0 ? 1 : 0;
        lit.push(n);
      }
      return lit;
    }, [...shot]);
    check(columns.every((n) => n > 240), `at half size every grid line is shown (lit rows per line: ${columns.join(', ')})`);
    await page.close();
  }

  // 8. The program files are named by their content, and the module is preloaded beside the script.
  {
    const html = fs.readFileSync(path.join(out, 'index.html'), 'utf8');
    const names = [...html.matchAll(/vandrel\.([0-9a-f]{16})\.(js|wasm)/g)];
    const named = names.length > 0 && names.every(([name, hash]) => fs.existsSync(path.join(out, name)) &&
      crypto.createHash('sha256').update(fs.readFileSync(path.join(out, name))).digest('hex').startsWith(hash));
    check(named && new Set(names.map((m) => m[2])).size === 2, 'index.html names the script and the module by their content');
    check(/<link rel="preload" href="vandrel\.[0-9a-f]{16}\.wasm" as="fetch"/.test(html), 'the module is preloaded');
    const page = await newPage(context, 'requests');
    const requests = [];
    page.on('request', (request) => requests.push(request.url()));
    await openGame(page, url);
    check(requests.filter((u) => /\.wasm$/.test(u)).length === 1, 'the module is fetched once');
    await page.close();
  }
} finally {
  await context.closeAll();
  server.kill();
}
finish();
