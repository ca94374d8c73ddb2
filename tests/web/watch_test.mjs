// A run listed by the score server, watched from its table: the native game sends a run to a
// vandrel-scores on loopback that serves the page beside its tables; the table's WATCH opens the run
// in the page's viewer, which plays it to its end on the score the table lists, and the row's
// replay link gives back the file that was sent; and a run played in that page, with ONLINE SCORES
// turned on in its settings, is sent to the same server and listed.
// Usage: node tests/web/watch_test.mjs OUT GAME SERVER (OUT made by tools/build_web.sh, GAME the
// native build/vandrel, SERVER build/server/vandrel-scores)
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import {
  BAR_FULL, barFill, check, count, finish, menuShown, newPage, openBrowser, outFolder, pixels, press,
  programArgument, sleep, waitFor,
} from './page_lib.mjs';

const usage = 'node tests/web/watch_test.mjs OUT GAME SERVER';
const out = outFolder(usage);
const game = programArgument(3, usage);
const scores = programArgument(4, usage);

// The server, on a port the kernel picks; resolves once it says where it listens.
function startScores(db) {
  return new Promise((resolve, reject) => {
    const server = spawn(scores, ['--db', db, '--listen', '127.0.0.1:0', '--page', out],
                         { stdio: ['ignore', 'pipe', 'inherit'] });
    readline.createInterface({ input: server.stdout }).once('line', (line) => {
      const match = /listening on .*:(\d+)$/.exec(line);
      if (match) resolve({ server, port: Number(match[1]) });
      else reject(new Error(`vandrel-scores said: ${line}`));
    });
    server.on('exit', (code) => reject(new Error(`vandrel-scores exited with ${code}`)));
  });
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'vandrel-watch-'));
const { server, port } = await startScores(path.join(scratch, 'scores.sqlite'));
const site = `http://127.0.0.1:${port}`;
const context = await openBrowser({ context: { viewport: { width: 1200, height: 700 } } });
try {
  // Two runs of stage 0 with fire held, the second longer and so better, sent by two players: both
  // stand in the table (it keeps each player's best).
  const keys = path.join(scratch, 'run.keys');
  fs.writeFileSync(keys, '0\n88 Z\n89\n90 Z\n700 T\n701\n720 Z\n721\n722 Z\n2100 T\n2101\n');
  execFileSync(game, ['--headless', '--seed', '11', '--data-dir', path.join(scratch, 'data'), '--input', keys,
                      '--frames', '2200'], { stdio: 'ignore' });
  const runs = fs.readdirSync(path.join(scratch, 'data', 'replays')).filter((n) => n.endsWith('.vreplay')).sort();
  check(runs.length === 2, `the native game recorded two runs (${runs.join(', ')})`);
  const sent = {};
  for (const [i, name] of runs.entries()) {
    const file = path.join(scratch, 'data', 'replays', name);
    const player = ['ada', 'bob'][i];
    const submit = spawnSync(game, ['--submit', file, '--server', site, '--name', player, '--data-dir',
                                    path.join(scratch, player)], { encoding: 'utf8' });
    const listed = /^listed #(\d+): stage 0, score (\d+), run ([0-9a-f]+)$/m.exec(submit.stdout);
    check(submit.status === 0 && listed !== null, `${name} is listed (${submit.stdout.trim()} ${submit.stderr.trim()})`);
    if (listed) sent[listed[3]] = { score: Number(listed[2]), bytes: fs.readFileSync(file) };
  }

  // The stage's table: its best row and that row's WATCH.
  const page = await newPage(context, 'the tables');
  await page.goto(`${site}/`);
  const rows = await page.$$eval('tr', (trs) => trs.map((tr) => ({
    cells: [...tr.querySelectorAll('td')].map((td) => td.textContent.trim()),
    watch: tr.querySelector('a[href*="#replay="]')?.getAttribute('href') ?? null,
    file: tr.querySelector('a[href$=".vreplay"]:not([href*="#"])')?.getAttribute('href') ?? null,
  })).filter((row) => row.watch !== null));
  check(rows.length === 2, `the table lists both runs with WATCH (${rows.length} rows)`);
  const best = rows.find((row) => row.cells[0] === '1');
  const id = best ? /\/runs\/([0-9a-f]+)\.vreplay$/.exec(best.watch)?.[1] : undefined;
  check(id !== undefined && sent[id] !== undefined && Number(best.cells[2]) === sent[id].score,
        `rank 1 is the better run, with the score the game was told (${JSON.stringify(best)})`);
  const tableScore = best ? Number(best.cells[2]) : -1;

  // The row's replay link gives back the file as it was sent.
  if (id !== undefined) {
    const file = await page.evaluate(async (href) => {
      const response = await fetch(href);
      return { status: response.status, text: await response.text() };
    }, best.file);
    check(file.status === 200 && file.text === sent[id].bytes.toString('utf8'), 'the row\'s .vreplay is the file sent');
  }

  // WATCH: the page's viewer on this site plays the run to its end, on the table's score.
  await page.click(`a[href="${best.watch}"]`);
  await page.waitForFunction(() => window.vandrelFirstFrameMs !== undefined, null, { timeout: 30000 });
  check(page.url() === `${site}${best.watch}`, `WATCH opened ${page.url()}`);
  await waitFor('WATCH opens the viewer', async () => (await barFill(page)) > 0, 15000);
  await press(page, 'ArrowUp', 3);  // 8x
  await waitFor('the viewer reaches the run\'s end', async () => (await barFill(page)) === BAR_FULL, 60000);
  check(count(await pixels(page, 400, 380, 400, 190), 0xff4040) === 0, 'no desync shown at the end');
  await press(page, 'Escape');
  const shown = await page.evaluate(() => window.vandrelReplayShown);
  check(shown && !shown.refused && shown.checked && shown.score === tableScore,
        `the viewer ended on the table's score ${tableScore} (page: ${JSON.stringify(shown)})`);
  await waitFor('Escape goes back to the game', () => menuShown(page), 10000);

  // A run played in the page served by the server goes to it once ONLINE SCORES is on: the
  // settings' ONLINE SCORES line is three up from the first (the list wraps).
  await press(page, 'F1');
  await press(page, 'ArrowUp', 3);
  await press(page, 'ArrowRight');
  await press(page, 'F1');
  await waitFor('the settings are stored', () => page.evaluate(() => !window.vandrelFlushPending()), 10000);
  await press(page, 'z');
  await page.keyboard.down('z');
  await sleep(4000);
  await page.keyboard.up('z');
  await press(page, 't');
  await waitFor('the page\'s run is listed', () => page.evaluate(() => (window.vandrelOutbox || [])
    .some((entry) => /^LISTED #\d+$/.test(entry.state))), 60000);
  const outbox = await page.evaluate(() => window.vandrelOutbox);
  check(outbox.length === 1 && outbox[0].server === site, `one run queued for this site (${JSON.stringify(outbox)})`);
  const table = await page.evaluate(async () => (await fetch('/api/tables/0')).json());
  const mine = table.entries.find((row) => /^web-[0-9a-f]{8}$/.test(row.player));
  check(mine !== undefined && String(mine.score) === outbox[0].score && `LISTED #${mine.rank}` === outbox[0].state,
        `the table lists the page's run at the rank the page shows (${JSON.stringify(mine)})`);
  if (mine) {
    const sentFile = path.join(scratch, 'from-page.vreplay');
    fs.writeFileSync(sentFile, await page.evaluate(async (run) => (await fetch(`/runs/${run}.vreplay`)).text(), mine.run));
    const verify = spawnSync(game, ['--headless', '--replay', sentFile], { encoding: 'utf8' });
    check(verify.status === 0 && new RegExp(`^replay ok: stage 0, score ${mine.score}, `).test(verify.stdout),
          `the page's run verifies natively (${verify.stdout.trim()})`);
  }
} finally {
  await context.close();
  server.kill('SIGTERM');
  fs.rmSync(scratch, { recursive: true, force: true });
}
finish();
