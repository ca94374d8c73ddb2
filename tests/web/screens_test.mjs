// The window's screens in the page: a key rebound in the settings that still works after a
// reload; the replay browser (R) and its viewer; a run downloaded from the page that the native
// runner verifies; a replay the native runner recorded opened from #replay=, played to its end;
// and replays that are not, or not from here, refused in one sentence while the game plays on.
// Usage: node tests/web/screens_test.mjs OUT GAME (OUT made by tools/build_web.sh, GAME the native
// build/vandrel)
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  BAR_FULL, barFill, check, count, finish, menuShown, newPage, openBrowser, openGame, outFolder, pixels, press,
  programArgument, shipShown, sleep, startServer, waitFor,
} from './page_lib.mjs';

const out = outFolder('node tests/web/screens_test.mjs OUT GAME');
const game = programArgument(3, 'node tests/web/screens_test.mjs OUT GAME');


// A run the native headless runner records: stage 0 with fire held, left with T.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'vandrel-screens-'));
const keys = path.join(scratch, 'run.keys');
fs.writeFileSync(keys, '0\n88 Z\n89\n90 Z\n1500 T\n1501\n');
execFileSync(game, ['--headless', '--seed', '7', '--data-dir', path.join(scratch, 'data'), '--input', keys,
                    '--frames', '1600'], { stdio: 'ignore' });
const recorded = fs.readdirSync(path.join(scratch, 'data', 'replays')).filter((n) => n.endsWith('.vreplay'));
const verified = /replay ok: stage 0, score (\d+), (\d+) passes/.exec(
  execFileSync(game, ['--headless', '--replay', path.join(scratch, 'data', 'replays', recorded[0])], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }));
check(recorded.length === 1 && verified !== null, 'the native runner recorded one run');
const nativeScore = Number(verified[1]);

// The page's folder with the recorded run beside it, as a site would serve both.
const site = path.join(scratch, 'site');
fs.mkdirSync(path.join(site, 'replays'), { recursive: true });
for (const name of fs.readdirSync(out)) fs.symlinkSync(path.resolve(out, name), path.join(site, name));
fs.copyFileSync(path.join(scratch, 'data', 'replays', recorded[0]), path.join(site, 'replays', 'run.vreplay'));
const text = fs.readFileSync(path.join(site, 'replays', 'run.vreplay'), 'utf8');
fs.writeFileSync(path.join(site, 'replays', 'cut.vreplay'), text.slice(0, text.length >> 1));

const { server, port } = await startServer(site);
const url = `http://127.0.0.1:${port}/index.html`;
const note = (page) => page.evaluate(() => {
  const p = document.getElementById('note');
  return p.hidden ? '' : p.textContent;
});

const context = await openBrowser({ context: { viewport: { width: 1200, height: 700 } } });
try {
  // A replay from the page's address plays to its end and shows the score the native runner got.
  {
    const page = await newPage(context, '#replay=');
    await openGame(page, `${url}#replay=replays/run.vreplay`);
    await waitFor('#replay= opens the viewer', async () => (await barFill(page)) > 0, 15000);
    await press(page, 'ArrowUp', 3);  // 8x
    await waitFor('the viewer reaches the replay\'s end', async () => (await barFill(page)) === BAR_FULL, 30000);
    check(count(await pixels(page, 400, 380, 400, 190), 0xff4040) === 0, 'no desync shown at the end');
    await press(page, 'Escape');
    const shown = await page.evaluate(() => window.vandrelReplayShown);
    check(shown && !shown.refused && shown.checked && shown.score === nativeScore,
          `the viewer ended on the native score ${nativeScore} (page: ${JSON.stringify(shown)})`);
    check(new RegExp(`watched: score ${nativeScore}$`).test(await note(page)), 'the page says the score');
    await waitFor('Escape goes back to the game', () => menuShown(page), 10000);
    await page.close();
  }

  // The same run opened from disk, dropped on the page in the middle of a stage.
  {
    const page = await newPage(context, 'dropped run');
    await openGame(page, url);
    await press(page, 'z');
    await waitFor('a stage plays', () => shipShown(page), 10000);
    await page.evaluate((content) => {
      const data = new DataTransfer();
      data.items.add(new File([content], 'run.vreplay'));
      window.dispatchEvent(new DragEvent('drop', { dataTransfer: data, cancelable: true }));
    }, text);
    await waitFor('a run dropped during a stage opens the viewer', async () => (await barFill(page)) > 0, 15000);
    await press(page, 'End');
    await waitFor('End goes to its end', async () => (await barFill(page)) === BAR_FULL, 10000);
    await press(page, 'Escape');
    await waitFor('the dropped run ends on the native score',
                  () => page.evaluate((score) => window.vandrelReplayShown && window.vandrelReplayShown.score === score,
                                      nativeScore), 10000);
    await page.close();
  }

  // Replays that are not, or not from here: one sentence each, and the game plays on.
  const refusals = [
    { what: 'another site', hash: '#replay=http://example.com/run.vreplay', says: /only from this page's own site/ },
    { what: 'a missing file', hash: '#replay=replays/none.vreplay', says: /none\.vreplay cannot be opened: HTTP 404/ },
    { what: 'a cut replay', hash: '#replay=replays/cut.vreplay', says: /^cut\.vreplay is not shown: .+/ },
    { what: 'a file that is no replay', file: ['notes.vreplay', 'hello\n'], says: /^notes\.vreplay is not shown: .+/ },
    { what: 'an empty file', file: ['empty.vreplay', ''], says: /^empty\.vreplay is not shown: .+/ },
    { what: 'a file too large', file: ['huge.vreplay', 'x'.repeat(17 * 1024 * 1024)], says: /over 16 MB/ },
    { what: 'a dropped file that is no replay', drop: ['dropped.vreplay', '# vandrel replay 9\n'],
      says: /^dropped\.vreplay is not shown: .+/ },
  ];
  for (const refusal of refusals) {
    const page = await newPage(context, refusal.what);
    await openGame(page, url);
    if (refusal.hash) {
      await page.evaluate((hash) => { location.hash = hash; }, refusal.hash);
    } else if (refusal.file) {
      await page.setInputFiles('#open-file', { name: refusal.file[0], mimeType: 'text/plain',
                                               buffer: Buffer.from(refusal.file[1]) });
    } else {
      await page.evaluate(([name, content]) => {
        const data = new DataTransfer();
        data.items.add(new File([content], name));
        window.dispatchEvent(new DragEvent('drop', { dataTransfer: data, cancelable: true }));
      }, refusal.drop);
    }
    let said = '';
    await waitFor(`${refusal.what}: refused in one sentence`, async () => refusal.says.test(said = await note(page)), 10000);
    check(!said.includes('\n') && !said.includes('/tmp/'), `${refusal.what}: "${said.slice(0, 160)}"`);
    await sleep(300);
    check(await menuShown(page), `${refusal.what}: the game plays on`);
    await page.close();
  }

  // A run played in the page: watched in the replay browser, downloaded, verified natively.
  {
    const page = await newPage(context, 'browser');
    await openGame(page, url);
    await press(page, 'z');
    await page.keyboard.down('z');
    await sleep(3000);
    await page.keyboard.up('z');
    await press(page, 't');
    await waitFor('the run is kept', () => menuShown(page), 10000);
    await sleep(300);
    await press(page, 'r');
    await waitFor('R opens the replay browser', async () => !(await menuShown(page)) &&
                  count(await pixels(page, 0, 0, 800, 600), 0) < 800 * 600, 10000);
    await press(page, 'z');
    await waitFor('Z in the browser watches the run', async () => (await barFill(page)) > 0, 10000);
    await press(page, 'Space');
    const paused = await barFill(page);
    await sleep(500);
    check(await barFill(page) === paused, 'Space pauses the viewer');
    await press(page, 'End');
    await waitFor('End jumps to the run\'s end', async () => (await barFill(page)) === BAR_FULL, 10000);
    await press(page, 'Escape');
    await press(page, 'Escape');
    await waitFor('Escape twice goes back to the stage list', () => menuShown(page), 10000);

    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    const file = path.join(scratch, download.suggestedFilename());
    await download.saveAs(file);
    check(/^\d{8}-\d{6}-\d{3}_stage0_score\d+\.vreplay$/.test(download.suggestedFilename()),
          `the download is named as a kept run (${download.suggestedFilename()})`);
    const verify = spawnSync(game, ['--headless', '--replay', file], { encoding: 'utf8' });
    check(verify.status === 0 && /^replay ok: stage 0, score \d+, \d+ passes$/m.test(verify.stdout),
          `the native runner verifies the downloaded run (${(verify.stdout + verify.stderr).trim().split('\n')[0]})`);
    // Enter in the viewer takes over: the bar goes, the ship plays on; T goes back to the list.
    await press(page, 'r');
    await press(page, 'z');
    await waitFor('the run shows again', async () => (await barFill(page)) > 0, 10000);
    await press(page, 'Enter');
    await waitFor('Enter takes over from the viewer', async () => await barFill(page) === 0 && await shipShown(page), 10000);
    await press(page, 't');
    await waitFor('T after taking over goes back to the stage list', () => menuShown(page), 10000);
    await page.close();
  }

  // The page around the game: title, icon, key hints beside the canvas, the page's sound and
  // fullscreen controls, and the display pace of the settings.
  {
    const page = await newPage(context, 'controls');
    await page.addInitScript(() => {
      window.__frames = 0;
      const frame = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (callback) => { window.__frames++; return frame(callback); };
    });
    await openGame(page, url);
    check(/Vandrel/.test(await page.title()), 'the title names the game');
    const icon = await page.request.get(await page.evaluate(() => document.querySelector('link[rel=icon]').href));
    check(icon.ok() && (await icon.body()).subarray(1, 4).toString() === 'PNG', 'the favicon is the game\'s icon');
    const canvas = await page.locator('#screen').boundingBox();
    const side = await page.locator('#side').boundingBox();
    check(/move slowly/.test(await page.innerText('#side')) && side.width > 0 && canvas.x + canvas.width <= side.x,
          'the key hints stand beside the canvas');
    await press(page, 'z');  // lets sound start
    await page.click('#mute');
    const muted = await page.evaluate(() => window.vandrelSound());
    await page.fill('#volume', '40');
    const level = await page.evaluate(() => window.vandrelSound());
    check(muted.page === 0 && Math.abs(level.page - 0.4) < 1e-6, `the page's mute and volume control the sound (${muted.page}, ${level.page})`);
    await page.reload();
    await page.waitForFunction(() => window.vandrelFirstFrameMs !== undefined, null, { timeout: 30000 });
    await press(page, 'z');
    await sleep(300);
    check(Math.abs((await page.evaluate(() => window.vandrelSound())).page - 0.4) < 1e-6, 'the page\'s volume is kept');
    await page.click('#fullscreen');
    await waitFor('the fullscreen button puts the game area in fullscreen',
                  () => page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id === 'stage'), 10000);
    await page.evaluate(() => document.exitFullscreen());
    await press(page, 't');
    await sleep(300);

    // The display pace: each pass waits for an animation frame (the page asks for one per pass),
    // where the designed pace asks for none. Counted, not timed, so a loaded machine passes too.
    const framesAndPasses = () => page.evaluate(() => [window.__frames, window.vandrelPresents]);
    const before = await framesAndPasses();
    await sleep(2000);
    const designed = await framesAndPasses();
    await press(page, 'F1');
    await press(page, 'ArrowDown', 4);  // FRAME PACE
    await press(page, 'ArrowRight');
    await press(page, 'F1');
    await sleep(1000);
    const a = await framesAndPasses();
    await sleep(3000);
    const b = await framesAndPasses();
    check(designed[0] === before[0], 'with the designed pace no pass waits for an animation frame');
    const passes = b[1] - a[1];
    check(passes > 30 && Math.abs((b[0] - a[0]) - passes) <= 2,
          `with the display pace every pass waits for one (${b[0] - a[0]} frames asked for, ${passes} passes, ` +
          `${(passes / 3).toFixed(1)} passes/s)`);
    await page.close();
  }

  // A key rebound in the settings works after a reload, and the old key no longer does.
  {
    const page = await newPage(context, 'rebind');
    await openGame(page, url);
    await press(page, 'F1');
    await press(page, 'ArrowDown', 9);  // KEYBOARD FIRE
    await press(page, 'Enter');
    await press(page, 'a');
    await press(page, 'F1');
    await waitFor('the settings are stored', () => page.evaluate(() => !window.vandrelFlushPending()), 10000);
    await page.reload();
    await page.waitForFunction(() => window.vandrelFirstFrameMs !== undefined, null, { timeout: 30000 });
    await sleep(300);
    await press(page, 'z');
    await sleep(300);
    check(await menuShown(page) && !(await shipShown(page)), 'after a reload Z no longer starts a stage');
    await press(page, 'a');
    await waitFor('after a reload the rebound A starts a stage', () => shipShown(page), 10000);
    await page.close();
  }
} finally {
  await context.closeAll();
  server.kill();
  fs.rmSync(scratch, { recursive: true, force: true });
}
finish();
