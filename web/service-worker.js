// Keeps the page's files so that the game plays without a network once loaded: one copy of each
// file, under its path (an address's query, ?seed= or ?ads=, makes no other copy). The build puts
// BUILD above these lines: its version and the files of the page.
//
// The code and data carry their content's hash in their names: a kept copy is always right, so it
// is used without asking the network. The other files (the page itself, the manifest, the icons)
// come from the network first, so that a new build is picked up at once, and from the kept copy
// without a network.
const CACHE = 'lanerun-' + BUILD.version;
const HASHED = /\.[0-9a-f]{12}\.[a-z]+$/;

// The key of a request: its address without query or fragment; a folder's is its index.html.
function keyOf(url) {
  const u = new URL(url, self.registration.scope);
  u.search = '';
  u.hash = '';
  if (u.pathname.endsWith('/')) u.pathname += 'index.html';
  return u.href;
}

// A whole answer from the network is kept, while the page already reads it.
function keep(event, cache, key, res) {
  if (res.ok && res.status === 200) event.waitUntil(cache.put(key, res.clone()).catch(() => {}));
  return res;
}

self.addEventListener('install', (event) => {
  // Made after the game started (the page registers this worker then), so the hashed files come
  // from the browser's own cache, not again over the network.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => Promise.all(BUILD.files.map((f) => fetch(new URL(f, self.registration.scope))
      .then((res) => {
        if (!res.ok) throw new Error(f + ': HTTP ' + res.status);
        return cache.put(keyOf(f), res);
      }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('lanerun-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  const url = new URL(req.url);
  if (req.method !== 'GET' || url.origin !== self.location.origin) return;
  const key = keyOf(req.url);
  event.respondWith(caches.open(CACHE).then((cache) => {
    if (HASHED.test(url.pathname))
      return cache.match(key).then((hit) => hit || fetch(req).then((res) => keep(event, cache, key, res)));
    return fetch(req)
      .then((res) => keep(event, cache, key, res))
      .catch(() => cache.match(key).then((hit) => hit || Response.error()));
  }));
});
