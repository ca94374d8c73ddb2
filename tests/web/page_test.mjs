// The web build in Debian's Chromium, served by a local static server: the menu's pixels, real
// key events starting a stage, the ship on screen, a record kept across a reload, the restart
// screen after Escape, and the first frame's time and the passes per second.
// Usage: node tests/web/page_test.mjs OUT (a folder made by tools/build_web.sh)
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const out = process.argv[2];
if (!out || !fs.existsSync(path.join(out, 'index.html'))) {
  console.error('usage: node tests/web/page_test.mjs OUT');
  process.exit(2);
}

const PANEL = 0x202020, GRID = 0x303030, YELLOW = 0xffff00, WHITE = 0xffffff;
const SHIP = 0xff0000, SHIP_INVINCIBLE = 0x00ffff;
const MENU_X = 420, MENU_TOP = 20, MENU_LINE = 30, HIGH_SCORE_Y = 480, LINE = 16;

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

function startServer(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '-d', dir],
                         { stdio: ['ignore', 'pipe', 'pipe'] });
    server.stdout.on('data', (data) => {
      const match = /port (\d+)/.exec(String(data));
      if (match) resolve({ server, port: Number(match[1]) });
    });
    server.on('exit', (code) => reject(new Error(`http.server exited with ${code}`)));
  });
}

// The canvas's pixels in a rectangle, as 0xRRGGBB numbers.
async function pixels(page, x, y, w, h) {
  return page.evaluate(([x, y, w, h]) => {
    const data = document.getElementById('screen').getContext('2d').getImageData(x, y, w, h).data;
    const colors = [];
    for (let i = 0; i < data.length; i += 4) colors.push((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return colors;
  }, [x, y, w, h]);
}

const count = (colors, color) => colors.filter((c) => c === color).length;
const entryRow = (page, i) => pixels(page, MENU_X, MENU_TOP + MENU_LINE * i, 240, LINE);
const highScoreRow = (page) => pixels(page, MENU_X, HIGH_SCORE_Y, 240, LINE);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(page, what, test, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (await test()) return true;
    await sleep(100);
  }
  check(false, `${what} within ${timeoutMs} ms`);
  return false;
}

async function press(page, key) {
  await page.keyboard.press(key);
  await sleep(100);
}

async function firstFrame(page) {
  await page.waitForFunction(() => window.vandrelFirstFrameMs !== undefined, null, { timeout: 20000 });
  return page.evaluate(() => window.vandrelFirstFrameMs);
}

const { server, port } = await startServer(out);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vandrel-chromium-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  viewport: { width: 800, height: 600 },
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync', '--mute-audio'],
});
try {
  const page = context.pages()[0] || await context.newPage();
  const console_lines = [];
  page.on('console', (message) => console_lines.push(message.text()));
  page.on('pageerror', (error) => check(false, `no page error (${error.message})`));
  const url = `http://127.0.0.1:${port}/index.html`;

  await page.goto(url);
  const cold = await firstFrame(page);
  console.log(`first menu frame ${cold.toFixed(0)} ms after the page started loading (new browser profile)`);
  await sleep(300);

  // The menu: the panel, the first entry highlighted, the second not, the grid's left line.
  const panel = await pixels(page, 402, 0, 16, 600);
  check(count(panel, PANEL) === panel.length, 'the panel fills the right half');
  check(count(await entryRow(page, 0), YELLOW) > 20, 'the first entry is highlighted');
  const second = await entryRow(page, 1);
  check(count(second, YELLOW) === 0 && count(second, WHITE) > 20, 'the second entry is plain white text');
  check(count(await pixels(page, 0, 0, 1, 600), GRID) > 500, 'the grid\'s left line is drawn');
  const freshRecord = await highScoreRow(page);

  // Passes per second: the menu presents once a pass.
  const p0 = await page.evaluate(() => [window.vandrelPresents, performance.now()]);
  await sleep(5000);
  const p1 = await page.evaluate(() => [window.vandrelPresents, performance.now()]);
  const rate = (p1[0] - p0[0]) / ((p1[1] - p0[1]) / 1000);
  console.log(`passes per second in Chromium: ${rate.toFixed(1)} (the design's pace is 1000/17 = 58.8)`);
  // Timing figures are printed, not held to their targets here: a shared machine's load moves
  // them. Checked: the waits do wait (never faster than the design), and the loop does not stall.
  // A late frame is made up by the next ones (shell/pacing.cpp, at most 6 passes): the count may
  // exceed the designed pace by that much, never more.
  const designed = (p1[1] - p0[1]) / 17;
  check(rate > 20 && p1[0] - p0[0] <= designed + 7, 'the menu is paced, never faster than 58.8 passes a second');

  // Down moves the highlight; Z starts the second stage: the ship appears, the menu is gone.
  await press(page, 'ArrowDown');
  check(count(await entryRow(page, 1), YELLOW) > 20, 'Down highlights the second entry');
  await press(page, 'z');
  await sleep(300);
  const field = await pixels(page, 150, 450, 100, 100);
  check(count(field, SHIP) + count(field, SHIP_INVINCIBLE) > 0, 'the ship is drawn');
  check(count(await entryRow(page, 1), YELLOW) === 0, 'the menu is gone');

  // A record: back to the menu with T, the first stage, fire until the ship is lost; the game
  // saves at once and the page flushes the save to the browser's storage.
  // Leaving with T keeps that run's replay, which flushes too: count from after that flush.
  await press(page, 't');
  await press(page, 'ArrowUp');
  await waitFor(page, 'the left run\'s replay stored', () => page.evaluate(() => !window.vandrelFlushPending()), 30000);
  const flushesBefore = await page.evaluate(() => window.vandrelFlushes);
  await page.keyboard.down('z');
  await waitFor(page, 'a record saved to the browser\'s storage',
                () => page.evaluate((n) => window.vandrelFlushes > n, flushesBefore), 120000);
  await page.keyboard.up('z');
  await sleep(100);
  await press(page, 'z');
  await sleep(300);
  const record = await highScoreRow(page);
  check(record.join() !== freshRecord.join(), 'the menu shows a new high score');
  // Other files may have been flushed first: the record's own save must be stored before the reload.
  await waitFor(page, 'the record\'s save stored', () => page.evaluate(() => !window.vandrelFlushPending()), 30000);

  await page.reload();
  const warm = await firstFrame(page);
  console.log(`first menu frame ${warm.toFixed(0)} ms after the page started loading (reload)`);
  await sleep(300);
  check((await highScoreRow(page)).join() === record.join(), 'the high score is still there after a reload');

  // Escape ends the run; the page offers a restart, and a key starts the game again.
  await press(page, 'Escape');
  await sleep(300);
  const restart = await pixels(page, 288, 292, 224, LINE);
  check(count(restart, WHITE) > 50 && count(await pixels(page, 402, 0, 16, 600), PANEL) === 0,
        'after Escape the page says "press any key to start again"');
  await press(page, 'Space');
  await sleep(500);
  check(count(await pixels(page, 402, 0, 16, 600), PANEL) > 9000, 'a key starts the game again');
  check(count(await entryRow(page, 0), YELLOW) > 20, 'the restarted menu highlights the first entry');
  check(!console_lines.some((line) => /cannot keep the records/.test(line)), 'no storage warning on the console');
  if (failures !== 0) console.log(console_lines.join("\n"));
} finally {
  await context.close();
  server.kill();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(failures === 0 ? 'page tests passed' : `${failures} page test(s) failed`);
process.exit(failures === 0 ? 0 : 1);
