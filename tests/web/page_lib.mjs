// What the page's tests share: a static server, Debian's Chromium on a fresh profile, the
// canvas's pixels and the game's colours, and checks that count failures.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const PANEL = 0x202020, GRID = 0x303030, YELLOW = 0xffff00, WHITE = 0xffffff;
export const SHIP = 0xff0000, SHIP_INVINCIBLE = 0x00ffff;
export const MENU_X = 420, MENU_TOP = 20, MENU_LINE = 30, LINE = 16;

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The viewer's bar in the right-hand panel (run/screens/replay_screen.cpp): its fill, 380 pixels wide less
// its outline, at mid-height.
export const BAR_FILL = 0x00a0ff, BAR_Y = 413, BAR_FULL = 378;
export const barFill = async (page) => count(await pixels(page, 0, BAR_Y, 800, 1), BAR_FILL);
export const count = (colors, color) => colors.filter((c) => c === color).length;

let failures = 0;
export function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
}
export function finish() {
  console.log(failures === 0 ? 'tests passed' : `${failures} test(s) failed`);
  process.exit(failures === 0 ? 0 : 1);
}

// A program named on the command line after the build folder (argument n, from 3), or exit 2.
export function programArgument(n, usage) {
  const program = process.argv[n];
  if (!program || !fs.existsSync(program)) {
    console.error(`usage: ${usage}`);
    process.exit(2);
  }
  return program;
}

// The build folder from the command line, or exit 2.
export function outFolder(usage) {
  const out = process.argv[2];
  if (!out || !fs.existsSync(path.join(out, 'index.html'))) {
    console.error(`usage: ${usage}`);
    process.exit(2);
  }
  return out;
}

// python3's static server on a free port of 127.0.0.1.
export function startServer(dir) {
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

export const CHROMIUM_ARGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--mute-audio'];

// A browser on a fresh profile, removed with it by close().
export async function openBrowser(options = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vandrel-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width: 800, height: 600 },
    acceptDownloads: true,
    args: CHROMIUM_ARGS.concat(options.args || []),
    ...(options.context || {}),
  });
  context.closeAll = async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return context;
}

// A page of the context that fails the run on any uncaught error in it.
export async function newPage(context, what) {
  const page = await context.newPage();
  page.consoleLines = [];
  page.on('console', (message) => page.consoleLines.push(message.text()));
  page.on('pageerror', (error) => check(false, `${what}: no page error (${error.message})`));
  return page;
}

// The canvas's pixels in a rectangle, as 0xRRGGBB numbers.
export async function pixels(page, x, y, w, h) {
  return page.evaluate(([x, y, w, h]) => {
    const data = document.getElementById('screen').getContext('2d').getImageData(x, y, w, h).data;
    const colors = [];
    for (let i = 0; i < data.length; i += 4) colors.push((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return colors;
  }, [x, y, w, h]);
}

export const entryRow = (page, i) => pixels(page, MENU_X, MENU_TOP + MENU_LINE * i, 240, LINE);
// The stage list: its panel fills the right half.
export async function menuShown(page) {
  return count(await pixels(page, 402, 0, 16, 600), PANEL) > 9000;
}
export async function shipShown(page) {
  const field = await pixels(page, 0, 0, 400, 600);
  return count(field, SHIP) + count(field, SHIP_INVINCIBLE) > 0;
}

export async function waitFor(what, test, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (await test()) return check(true, what);
    await sleep(100);
  }
  check(false, `${what} within ${timeoutMs} ms`);
  return false;
}

export async function press(page, key, times = 1) {
  for (let i = 0; i < times; ++i) {
    await page.keyboard.press(key);
    await sleep(80);
  }
}

// Loads the page and waits for the stage list's first frame.
export async function openGame(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.vandrelFirstFrameMs !== undefined, null, { timeout: 30000 });
  await sleep(300);
}
