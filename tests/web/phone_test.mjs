// The page on a phone: Chromium with a phone's touch screen, upright (390 x 844) and on its side
// (844 x 390). The picture stays inside the screen; a finger steers the ship by its motion and
// fires while down, and the run's replay, downloaded from the page, verifies natively; the stage
// list, the pause menu, the settings, the replay browser and its viewer answer taps and the
// corner button; and once visited, the
// page plays with the network cut, and a new build replaces the kept one.
// Usage: node tests/web/phone_test.mjs OUT GAME (OUT made by tools/build_web.sh, GAME the native
// build/vandrel)
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  BAR_FULL, barFill, check, count, finish, menuShown, newPage, openBrowser, openGame, outFolder, pixels,
  programArgument, SHIP, SHIP_INVINCIBLE, shipShown, sleep, startServer, waitFor,
} from './page_lib.mjs';

const out = outFolder('node tests/web/phone_test.mjs OUT GAME');
const game = programArgument(3, 'node tests/web/phone_test.mjs OUT GAME');

const UPRIGHT = { width: 390, height: 844 }, ON_ITS_SIDE = { width: 844, height: 390 };
const SHOT_FILL = 0x0000ff, PLATE = 0x101010, SETTINGS_BACKGROUND = 0x101018;
// The pause menu's entries (view/pause_menu.cpp) and the stage list's hint line
// (run/screens/frontend_overlays.cpp): where a tap chooses them, in the picture.
const PAUSE_ENTRY_X = 240, PAUSE_ENTRY_Y = 244, PAUSE_LINE = 24, BACK_TO_MENU = 3;
const HINT_Y = 536, HINT_SETTINGS_X = 420 + 10 * 8, HINT_REPLAYS_X = 420 + 24 * 8;
// The viewer's bar (run/screens/replay_screen.cpp): its fill's row, the width of a full fill, its left end.
const BAR_LEFT = 411, BAR_TAP_Y = 413;
const stageLine = (i) => [500, 28 + 30 * i];

// The page's folder behind symbolic links, with its own service worker, which a test rewrites as
// a new build would.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'vandrel-phone-'));
const site = path.join(scratch, 'site');
fs.mkdirSync(site);
for (const name of fs.readdirSync(out)) {
  if (name !== 'sw.js') fs.symlinkSync(path.resolve(out, name), path.join(site, name));
}
fs.copyFileSync(path.join(out, 'sw.js'), path.join(site, 'sw.js'));

const { server, port } = await startServer(site);
const url = `http://127.0.0.1:${port}/index.html`;

// A picture point in the page's CSS pixels: in either layout the canvas's box starts at the
// picture's left and top, at one scale.
async function onPage(page, [x, y]) {
  const box = await page.locator('#screen').boundingBox();
  const scale = box.height / 600;
  return [box.x + x * scale, box.y + y * scale];
}

// Fingers through DevTools: each call gives the fingers down now, as [x, y] in CSS pixels.
function touchScreen(cdp) {
  let down = 0;
  return async (points) => {
    const type = points.length === 0 ? 'touchEnd' : points.length > down ? 'touchStart' : 'touchMove';
    down = points.length;
    await cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })),
    });
  };
}

async function tap(page, touch, point) {
  const [x, y] = await onPage(page, point);
  await touch([[x, y]]);
  await sleep(60);
  await touch([]);
  await sleep(150);
}

// The ship's centre in the picture, or null.
async function shipAt(page) {
  const field = await pixels(page, 0, 0, 400, 600);
  let x = 0, y = 0, n = 0;
  field.forEach((c, i) => {
    if (c === SHIP || c === SHIP_INVINCIBLE) {
      x += i % 400;
      y += Math.floor(i / 400);
      n++;
    }
  });
  return n ? [x / n, y / n] : null;
}

// The canvas, the strip and the corner button inside the screen, and the page neither scrolled
// nor zoomed.
async function checkFits(page, viewport, what) {
  const inside = async (selector) => {
    const box = await page.locator(selector).boundingBox();
    return !box || (box.x >= -0.5 && box.y >= -0.5 && box.x + box.width <= viewport.width + 0.5 &&
                    box.y + box.height <= viewport.height + 0.5);
  };
  const canvas = await page.locator('#screen').boundingBox();
  const still = await page.evaluate(() => {
    const root = document.scrollingElement;
    return root.scrollWidth <= innerWidth && root.scrollHeight <= innerHeight && scrollX === 0 && scrollY === 0 &&
           (!window.visualViewport || window.visualViewport.scale === 1);
  });
  check(await inside('#screen') && await inside('#strip') && await inside('#back') && still,
        `${what}: the picture lies inside the ${viewport.width} x ${viewport.height} screen ` +
        `(canvas ${canvas.width.toFixed(0)} x ${canvas.height.toFixed(0)} at ${canvas.x.toFixed(0)}, ${canvas.y.toFixed(0)})`);
  return canvas;
}

const context = await openBrowser({
  context: { viewport: UPRIGHT, hasTouch: true, isMobile: true, deviceScaleFactor: 2 },
});
try {
  const page = await newPage(context, 'phone');
  const touch = touchScreen(await context.newCDPSession(page));
  await openGame(page, url);
  const manifest = await page.request.get(new URL('manifest.webmanifest', url).href);
  const app = manifest.ok() ? await manifest.json() : {};
  check(app.name === 'Vandrel' && app.display === 'fullscreen' && app.orientation === 'landscape' &&
        app.icons.some((icon) => icon.sizes === '256x256'), 'the web app manifest names the game, fullscreen, landscape');

  // Upright: the stage list whole, then a tapped line starts its stage with the field as wide as
  // the screen and the panel's figures above it.
  await checkFits(page, UPRIGHT, 'upright, the stage list');
  await tap(page, touch, stageLine(0));
  await waitFor('a tap on the first line starts its stage', () => shipShown(page), 10000);
  await sleep(300);
  const field = await checkFits(page, UPRIGHT, 'upright, a stage');
  const strip = await page.locator('#strip').boundingBox();
  check(field.width > UPRIGHT.width - 2 && strip && strip.y + strip.height <= field.y + 0.5,
        `upright, the field fills the width (${field.width.toFixed(0)}) under the figures' strip`);

  // A finger drawn up and to the left: the ship moves by the same amount in the field, firing all
  // along; lifted, the fire stops.
  const start = await shipAt(page);
  const scale = 600 / field.height;
  let [x, y] = [UPRIGHT.width / 2, UPRIGHT.height - 120];
  await touch([[x, y]]);
  for (let i = 0; i < 12; ++i) {
    x -= 5;
    y -= 3;
    await touch([[x, y]]);
    await sleep(40);
  }
  await sleep(500);
  const shots = count(await pixels(page, 0, 0, 400, 600), SHOT_FILL);
  const moved = await shipAt(page);
  const want = [start[0] - 60 * scale, start[1] - 36 * scale];
  check(moved && Math.abs(moved[0] - want[0]) <= 6 && Math.abs(moved[1] - want[1]) <= 6,
        `the drag moved the ship from ${start.map(Math.round)} to ${moved && moved.map(Math.round)} ` +
        `(the finger's motion: ${want.map(Math.round)})`);
  check(shots > 0, `the ship fires while the finger is down (${shots} shot pixels)`);
  // A second finger holds X: the ship goes on following the first, slowly.
  await touch([[x, y], [x + 100, y]]);
  for (let i = 0; i < 6; ++i) {
    x += 5;
    await touch([[x, y], [x + 100, y]]);
    await sleep(30);
  }
  await sleep(600);
  const slow = await shipAt(page);
  check(slow && Math.abs(slow[0] - (moved[0] + 30 * scale)) <= 4,
        `with a second finger down the ship still follows the first (${slow && slow.map(Math.round)})`);
  await touch([]);
  await sleep(700);
  check(count(await pixels(page, 0, 0, 400, 600), SHOT_FILL) === 0, 'lifted, the fire stops');

  // The corner button pauses; a tap on BACK TO MENU leaves the run, which is kept.
  await page.tap('#back');
  await waitFor('the corner button pauses', async () => count(await pixels(page, 190, 230, 150, 90), PLATE) > 1000, 5000);
  await tap(page, touch, [PAUSE_ENTRY_X, PAUSE_ENTRY_Y + PAUSE_LINE * BACK_TO_MENU]);
  await waitFor('a tap on BACK TO MENU goes back to the stage list', () => menuShown(page), 5000);
  await waitFor('the run is stored', () => page.evaluate(() => !window.vandrelFlushPending()), 10000);
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.evaluate(() => document.getElementById('download').click())]);
  const file = path.join(scratch, download.suggestedFilename());
  await download.saveAs(file);
  const verify = spawnSync(game, ['--headless', '--replay', file], { encoding: 'utf8' });
  check(verify.status === 0 && /^replay ok: stage 0, score \d+, \d+ passes$/m.test(verify.stdout),
        `the native runner verifies the run steered by touch (${(verify.stdout + verify.stderr).trim().split('\n')[0]})`);

  // The settings from the hint line, closed with the corner button.
  await tap(page, touch, [HINT_SETTINGS_X, HINT_Y]);
  await waitFor('a tap on F1 SETTINGS opens the settings',
                async () => count(await pixels(page, 0, 0, 800, 40), SETTINGS_BACKGROUND) > 20000, 5000);
  await page.tap('#back');
  await waitFor('the corner button closes them', () => menuShown(page), 5000);

  // The replay browser from the hint line: a tap on the row under the cursor watches it; in the
  // viewer a tap on the bar jumps there, another tap pauses; the corner button goes back twice.
  await tap(page, touch, [HINT_REPLAYS_X, HINT_Y]);
  await waitFor('a tap on R REPLAYS opens the replay browser', async () => !(await menuShown(page)) &&
                count(await pixels(page, 20, 74, 400, 16), 0xffff00) > 20, 5000);
  await tap(page, touch, [100, 82]);
  await waitFor('a tap on the chosen row watches it', async () => (await barFill(page)) > 0, 10000);
  await tap(page, touch, [BAR_LEFT + (BAR_FULL * 9) / 10, BAR_TAP_Y]);
  await waitFor('a tap on the bar jumps there', async () => (await barFill(page)) >= (BAR_FULL * 85) / 100, 5000);
  await tap(page, touch, [200, 300]);
  const stopped = await barFill(page);
  await sleep(500);
  check(await barFill(page) === stopped && stopped < BAR_FULL, `a tap in the viewer pauses it (${stopped} of ${BAR_FULL})`);
  await page.tap('#back');
  await sleep(300);
  await page.tap('#back');
  await waitFor('the corner button goes back to the browser, then to the stage list', () => menuShown(page), 5000);

  // On its side: the whole picture, in the menu and in a stage.
  await page.setViewportSize(ON_ITS_SIDE);
  await sleep(500);
  const side = await checkFits(page, ON_ITS_SIDE, 'on its side, the stage list');
  // Sharp scaling (the default) keeps a whole multiple where it fills three quarters of the fit.
  check(side.height >= ON_ITS_SIDE.height * 3 / 4 && Math.abs(side.width - side.height * 4 / 3) < 1,
        `on its side the whole picture, as large as the scaling allows (${side.width} x ${side.height})`);
  await tap(page, touch, stageLine(1));
  await waitFor('on its side a tap on the second line starts a stage', () => shipShown(page), 10000);
  await sleep(300);
  await checkFits(page, ON_ITS_SIDE, 'on its side, a stage');
  check(await page.locator('#strip').isHidden(), 'on its side no strip: the panel is in the picture');

  // Offline: with the service worker in charge, the network cut, a reload plays.
  await waitFor('the service worker keeps the page', () => page.evaluate(() => !!navigator.serviceWorker.controller), 15000);
  const kept = await page.evaluate(async () => {
    const names = await caches.keys();
    const cache = await caches.open(names[0]);
    return { names, files: (await cache.keys()).map((request) => new URL(request.url).pathname) };
  });
  check(kept.names.length === 1 && kept.files.some((f) => /\.wasm$/.test(f)) && kept.files.some((f) => /\.mp3$/.test(f)) &&
        kept.files.some((f) => /\.ogg$/.test(f)),
        `one cache holds the program, the effects and the music played (${kept.names[0]}: ${kept.files.length} files)`);
  await context.setOffline(true);
  await page.setViewportSize(UPRIGHT);
  await openGame(page, url);
  check(await menuShown(page), 'offline, a reload reaches the stage list');
  await tap(page, touch, stageLine(0));
  await waitFor('offline, a tap starts a stage', () => shipShown(page), 10000);
  await touch([[200, 600]]);
  await sleep(400);
  check(count(await pixels(page, 0, 0, 400, 600), SHOT_FILL) > 0, 'offline, the stage plays: the ship fires');
  await touch([]);
  await context.setOffline(false);

  // A new build: its worker installs a cache of its own name and deletes the old one.
  const oldName = kept.names[0];
  const worker = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  fs.writeFileSync(path.join(site, 'sw.js'), worker.replace(/const CACHE = 'vandrel-[0-9a-f]+'/, "const CACHE = 'vandrel-0123456789abcdef'"));
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
  await waitFor('a new build replaces the kept one', () => page.evaluate(async (old) => {
    const names = await caches.keys();
    return names.length === 1 && names[0] === 'vandrel-0123456789abcdef' && old !== names[0];
  }, oldName), 20000);
  await page.close();
} finally {
  await context.closeAll();
  server.kill();
  fs.rmSync(scratch, { recursive: true, force: true });
}
finish();
