// The page's figures in Debian's Chromium: main-thread time per pass and passes per second, with
// the CPU at full speed and throttled 4x (DevTools' CPU throttling), on stage 5's demonstration
// behind the stage list, the heaviest field. A bench, not a test: it prints, it never fails on a figure.
// Usage: node tools/page_bench.mjs OUT [SECONDS]   (OUT made by tools/build_web.sh; the driver from
// `npm ci --prefix tests/web`)
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const out = process.argv[2];
const seconds = Number(process.argv[3] || 10);
if (!out || !fs.existsSync(path.join(out, 'index.html')) || !(seconds > 0)) {
  console.error('usage: node tools/page_bench.mjs OUT [SECONDS]');
  process.exit(2);
}
const HEAVIEST_STAGE = 5;
const RATES = [1, 4];
const DESIGNED_PACE = 1000 / 17;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function startServer(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '-d', dir],
                         { stdio: ['ignore', 'pipe', 'ignore'] });
    server.stdout.on('data', (data) => {
      const match = /port (\d+)/.exec(String(data));
      if (match) resolve({ server, port: Number(match[1]) });
    });
    server.on('exit', (code) => reject(new Error(`http.server exited with ${code}`)));
  });
}

// The main thread's CPU time (DevTools' ThreadTime) and the wall time of its tasks (TaskDuration,
// which a loaded machine stretches), in seconds, and the passes shown so far.
async function sample(cdp, page) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  const metric = (name) => metrics.find((m) => m.name === name).value;
  const passes = await page.evaluate(() => window.vandrelPresents);
  return { cpu: metric('ThreadTime'), busy: metric('TaskDuration'), passes, at: performance.now() };
}

const { server, port } = await startServer(out);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vandrel-bench-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  viewport: { width: 800, height: 600 },
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync', '--mute-audio'],
});
try {
  const page = context.pages()[0] || await context.newPage();
  await page.goto(`http://127.0.0.1:${port}/index.html`);
  await page.waitForFunction(() => window.vandrelFirstFrameMs !== undefined, null, { timeout: 30000 });
  for (let i = 0; i < HEAVIEST_STAGE; ++i) {
    await page.keyboard.press('ArrowDown');
    await sleep(100);
  }
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  console.log(`page bench: stage ${HEAVIEST_STAGE}'s demonstration, ${seconds} s per figure, ` +
              `${os.cpus().length} cores (${os.cpus()[0].model}), load ${os.loadavg()[0].toFixed(1)}`);
  for (const rate of RATES) {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    await sleep(1000);
    const a = await sample(cdp, page);
    await sleep(seconds * 1000);
    const b = await sample(cdp, page);
    const passes = b.passes - a.passes;
    const pace = passes / ((b.at - a.at) / 1000);
    const cpu = (b.cpu - a.cpu) * 1000 / passes;
    const busy = (b.busy - a.busy) * 1000 / passes;
    console.log(`CPU ${rate}x: ${pace.toFixed(1)} passes/s (designed ${DESIGNED_PACE.toFixed(1)}); ` +
                `main thread per pass: ${cpu.toFixed(2)} ms CPU time, ${busy.toFixed(2)} ms in tasks` +
                (rate > 1 ? ` (${(busy / rate).toFixed(2)} ms unthrottled)` : ''));
  }
} finally {
  await context.close();
  server.kill();
  fs.rmSync(profile, { recursive: true, force: true });
}
