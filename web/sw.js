// The page's service worker: this build's files kept in the browser, so that the page plays without
// a network once it was loaded. tools/build_web.sh fills in the build's name and its files.
// The page, the program, the effects and the icons are kept on the first visit; a music track when it
// is first played. A new build has a new name: it installs beside the old one, takes over at once
// and deletes every older build's cache.
'use strict';

const CACHE = 'vandrel-@VANDREL_BUILD@';
const CACHE_PREFIX = 'vandrel-';
const FILES = [@VANDREL_FILES@];
// Music streams, and only the tracks played are kept.
const MUSIC = /\/sound\/[^/]+\.ogg$/;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith(CACHE_PREFIX) && name !== CACHE).map((name) => caches.delete(name)),
  )).then(() => self.clients.claim()));
});

// A part of a kept file, as the media element asks for one (Range: bytes=FROM-[TO]); the whole file
// for any other request.
async function answerRange(whole, range) {
  const match = /^bytes=(\d+)-(\d*)$/.exec(range || '');
  if (!match) return whole;
  const body = await whole.blob();
  const from = Number(match[1]);
  const to = Math.min(match[2] === '' ? body.size - 1 : Number(match[2]), body.size - 1);
  if (from > to) {
    return new Response(null, { status: 416, headers: { 'Content-Range': `bytes */${body.size}` } });
  }
  return new Response(body.slice(from, to + 1), {
    status: 206,
    headers: {
      'Content-Type': whole.headers.get('Content-Type') || 'audio/ogg',
      'Content-Length': String(to - from + 1),
      'Content-Range': `bytes ${from}-${to}/${body.size}`,
      'Accept-Ranges': 'bytes',
    },
  });
}

// A track is fetched whole the first time (a cache keeps no parts) and answered from the copy.
async function music(request) {
  const cache = await caches.open(CACHE);
  let whole = await cache.match(request.url);
  if (!whole) {
    const response = await fetch(request.url);
    if (!response.ok) return response;
    await cache.put(request.url, response.clone());
    whole = response;
  }
  return answerRange(whole, request.headers.get('Range'));
}

// The kept copy first; the network for what this build does not keep (a replay from #replay=, ...).
// A page address always has the kept page, whatever its query.
async function kept(request) {
  const cache = await caches.open(CACHE);
  const copy = await cache.match(request, { ignoreSearch: request.mode === 'navigate' }) ||
               (request.mode === 'navigate' ? await cache.match('index.html') : undefined);
  return copy || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(MUSIC.test(new URL(request.url).pathname) ? music(request) : kept(request));
});
