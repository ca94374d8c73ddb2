// The page's keys, run under node without the page: each origin gets its own token (HMAC-SHA256 of
// the origin under a secret the page never sends), the old token goes only to the page's own
// origin, and a run the server lists under another name is refused as someone else's.
// Usage: node tests/web/online_keys_test.mjs WEB_DIR (the source folder web/)
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';

let failed = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) failed += 1;
}

// The page's stored files, in memory.
const files = new Map();
const FS = {
  readFile: (name) => {
    if (!files.has(name)) throw new Error('ENOENT');
    return files.get(name);
  },
  writeFile: (name, text) => files.set(name, text),
  rename: (from, to) => {
    files.set(to, files.get(from));
    files.delete(from);
  },
  unlink: (name) => files.delete(name),
  readdir: (folder) => [...files.keys()].filter((name) => path.dirname(name) === folder).map((name) => path.basename(name)),
  mkdirTree: () => {},
};
const posted = [];
let answers = {};
const context = {
  LibraryManager: { library: {} }, mergeInto: (into, library) => Object.assign(into, library),
  TextDecoder, TextEncoder, crypto: globalThis.crypto, location: { origin: 'http://127.0.0.1:8080' }, window: {},
  Response, console,
  fetch: async (url, options = {}) => {
    if (options.method === 'POST') posted.push(options.headers);
    const [status, body] = answers[url] ?? [404, '{}'];
    return new Response(body, { status });
  },
};
vm.runInNewContext(fs.readFileSync(path.join(process.argv[2], 'library_online.js'), 'utf8'), context);
const VO = context.LibraryManager.library.$VO;
context.VO = VO;
context.VW = { dataDir: '/data' };
context.FS = FS;
const hmac = (secret, origin) => crypto.createHmac('sha256', secret).update(origin).digest('hex');

// A new page: a secret made once, and this origin's token from it.
const first = await VO.token();
const secret = files.get('/data/online_secret')?.trim();
check(/^[0-9a-f]{64}$/.test(secret ?? ''), 'the secret is made on first use');
check(first === hmac(secret, 'http://127.0.0.1:8080') && first !== secret, 'the token is the origin\'s HMAC, not the secret');
check(await VO.token() === first && files.get('/data/online_secret').trim() === secret, 'the secret is kept');
context.location.origin = 'https://other.example';
const other = await VO.token();
check(other === hmac(secret, 'https://other.example') && other !== first, 'another origin hears another token');
context.location.origin = 'http://127.0.0.1:8080';

// A run sent: the token and, from a page that had one, the old token; the name it was sent under kept.
const old = 'ab'.repeat(32);
files.set('/data/online_token', old + '\n');
const run = '# vandrel replay 4 game 1.1.0 math 1 seed 7\n';
files.set('/data/outbox/a.vreplay', run);
const id = '0123456789abcdef0123456789abcdef';
answers = { '/api/runs': [202, JSON.stringify({ id, status: 'pending' })] };
const entry = { name: 'a.vreplay', state: 'QUEUED', server: 'http://127.0.0.1:8080', stage: 0, score: 10 };
check(await VO.send(entry) === true && entry.state === `SENT ${id}`, `the run is sent (${entry.state})`);
check(posted.length === 1 && posted[0]['Vandrel-Token'] === first && posted[0]['Vandrel-Old-Token'] === old &&
      posted[0]['Vandrel-Player'] === 'web-abababab', `what the server heard: ${JSON.stringify(posted[0])}`);
check(!JSON.stringify(posted).includes(secret), 'the secret is never sent');
check(/\nplayer web-abababab\n/.test(files.get('/data/outbox/a.vreplay.state')), 'the state names the player it went as');

// Verified under another name: someone else's run; under the page's own name in other letters: listed.
const verified = (player) => [200, JSON.stringify({ status: 'verified', stage: 0, score: 10, player })];
answers = { [`/api/runs/${id}`]: verified('Rival'), '/api/tables/0': [200, '{"entries": []}'] };
await VO.ask(entry, id);
check(entry.state === 'REFUSED: this run was sent first by Rival', `listed for another: ${entry.state}`);
entry.state = `SENT ${id}`;
answers[`/api/runs/${id}`] = verified('WEB-ABABABAB');
await VO.ask(entry, id);
check(entry.state === 'LISTED', `listed under the page's name: ${entry.state}`);

if (failed) process.exit(1);
console.log('ok');
