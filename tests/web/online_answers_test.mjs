// The page's reader of the score server's answers, run under node without the page: whatever the
// server sends (nested far deeper than an answer, longer than the game reads, not JSON) is no
// answer (null), never a thrown error or a stack overflow, and the real answers read.
// Usage: node tests/web/online_answers_test.mjs WEB_DIR (the source folder web/)
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';

let failed = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${what}`);
  if (!ok) failed += 1;
}

// The library as emscripten would take it in: mergeInto hands over its object.
const source = fs.readFileSync(path.join(process.argv[2], 'library_online.js'), 'utf8');
const context = { LibraryManager: { library: {} }, mergeInto: (into, library) => Object.assign(into, library),
                  TextDecoder };
vm.runInNewContext(source, context);
const VO = context.LibraryManager.library.$VO;
// Its functions name VO as emscripten's output does: a global of theirs.
context.VO = VO;

const deep = '{"a":'.repeat(170000) + '1' + '}'.repeat(170000);
const cases = [
  ['a flat answer', '{"id": "ab", "status": "pending"}', { id: 'ab', status: 'pending' }],
  ['a table (three deep)', '{"entries": [{"rank": 1, "run": "ab"}]}', { entries: [{ rank: 1, run: 'ab' }] }],
  ['nested 170 000 deep', deep, null],
  ['arrays nested 200 000 deep', '['.repeat(200000) + ']'.repeat(200000), null],
  ['four deep', '{"entries": [{"rank": [1]}]}', null],
  ['not JSON', '<html>', null],
  ['empty', '', null],
  ['longer than the game reads', JSON.stringify({ reason: 'x'.repeat(VO.MAX_ANSWER_BYTES) }), null],
];
for (const [what, body, expected] of cases) {
  let got;
  try {
    got = await VO.json(new Response(body));
  } catch (error) {
    got = `thrown: ${error}`;
  }
  check(JSON.stringify(got) === JSON.stringify(expected), `${what}: ${JSON.stringify(got)?.slice(0, 80)}`);
}
// A body that never ends is read only to the cap.
let pulled = 0;
const endless = new ReadableStream({
  pull(controller) {
    pulled += 1;
    controller.enqueue(new Uint8Array(64 << 10).fill(0x20));
  },
});
check(await VO.json(new Response(endless)) === null && pulled < 40, `an endless answer is read to the cap (${pulled} chunks)`);
if (failed) process.exit(1);
console.log('ok');
