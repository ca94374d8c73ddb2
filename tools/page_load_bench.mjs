// The page's first menu frame over a slow link (1.6 Mbps, 150 ms each way, DevTools' network
// emulation, no cache) from vandrel-scores --page and from Debian's nginx with gzip serving the same
// folder, in one run, and their ratio. A bench, not a test: it prints, it never fails on a figure.
// Usage: node tools/page_load_bench.mjs OUT SERVER [ROUNDS]   (OUT made by tools/build_web.sh, SERVER
// build/vandrel-scores; the driver from `npm ci --prefix tests/web`; nginx started as nobody when root)
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const [out, scores] = process.argv.slice(2, 4);
const rounds = Number(process.argv[4] || 3);
if (!out || !fs.existsSync(path.join(out, 'index.html')) || !scores || !(rounds > 0)) {
  console.error('usage: node tools/page_load_bench.mjs OUT SERVER [ROUNDS]');
  process.exit(2);
}
const LINK = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8 };

const freePort = () => new Promise((resolve) => {
  const probe = net.createServer().listen(0, '127.0.0.1', () => {
    const { port } = probe.address();
    probe.close(() => resolve(port));
  });
});

function startScores(dir, db) {
  return new Promise((resolve, reject) => {
    const server = spawn(scores, ['--db', db, '--listen', '127.0.0.1:0', '--page', dir], { stdio: ['ignore', 'pipe', 'inherit'] });
    readline.createInterface({ input: server.stdout }).once('line', (line) => {
      const match = /listening on .*:(\d+)$/.exec(line);
      if (match) resolve({ proc: server, url: `http://127.0.0.1:${match[1]}/page/` });
      else reject(new Error(`vandrel-scores said: ${line}`));
    });
  });
}

// nginx with gzip as a site would set it up, on the folder, from a scratch folder nobody may read.
async function startNginx(work, site) {
  const port = await freePort();
  const conf = path.join(work, 'nginx.conf');
  fs.writeFileSync(conf, `daemon off; worker_processes 1; pid ${work}/nginx.pid; error_log ${work}/error.log warn;
events { worker_connections 256; }
http {
  access_log off; client_body_temp_path ${work}/body; proxy_temp_path ${work}/proxy;
  fastcgi_temp_path ${work}/fastcgi; uwsgi_temp_path ${work}/uwsgi; scgi_temp_path ${work}/scgi;
  include /etc/nginx/mime.types;
  types { application/wasm wasm; application/manifest+json webmanifest; }
  gzip on; gzip_comp_level 6;
  gzip_types text/javascript application/javascript application/wasm application/json image/svg+xml application/manifest+json;
  server { listen 127.0.0.1:${port}; root ${site}; }
}
`);
  const asNobody = process.getuid() === 0 ? ['runuser', '-u', 'nobody', '--'] : [];
  if (asNobody.length) fs.chownSync(work, 65534, 65534);
  const proc = spawn(asNobody[0] || '/usr/sbin/nginx', [...asNobody.slice(1), ...(asNobody.length ? ['/usr/sbin/nginx'] : []),
    '-p', work, '-c', conf], { stdio: 'ignore' });
  for (let i = 0; i < 300; ++i) {
    const up = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.end(); resolve(true); });
      socket.on('error', () => resolve(false));
    });
    if (up) return { proc, url: `http://127.0.0.1:${port}/` };
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('nginx did not start');
}

async function firstFrame(browser, url) {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.emulateNetworkConditions', LINK);
  const start = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.vandrelFirstFrameMs !== undefined, null, { timeout: 120000 });
  const ms = Date.now() - start;
  await context.close();
  return ms;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vandrel-page-load-'));
fs.chmodSync(work, 0o755);
const site = path.join(work, 'site');
fs.cpSync(out, site, { recursive: true });
const ours = await startScores(site, path.join(work, 'scores.sqlite'));
const nginx = await startNginx(path.join(fs.mkdtempSync(path.join(work, 'nginx-')), ''), site);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu', '--mute-audio'] });
try {
  const times = { ours: [], nginx: [] };
  for (let i = 0; i < rounds; ++i) {
    times.ours.push(await firstFrame(browser, ours.url));
    times.nginx.push(await firstFrame(browser, nginx.url));
  }
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  console.log(`first menu frame over 1.6 Mbps / 150 ms, ${rounds} rounds, load ${os.loadavg()[0].toFixed(1)}: ` +
              `vandrel-scores --page ${times.ours.join(', ')} ms (median ${median(times.ours)}), nginx with gzip ` +
              `${times.nginx.join(', ')} ms (median ${median(times.nginx)}): ` +
              `${(median(times.ours) / median(times.nginx)).toFixed(2)}x`);
} finally {
  await browser.close();
  ours.proc.kill();
  nginx.proc.kill();
  fs.rmSync(work, { recursive: true, force: true });
}
