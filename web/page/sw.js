// The page's service worker: keeps the page's files of this build, so that a visit with no network
// still plays. A new build has a new version, so a new worker, which replaces the cache.
const VERSION = '@VERSION@';
const FILES = '@FILES@'.split(' ');
const CACHE = `lumano-${VERSION}`;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // The page has just loaded these files: they come from the browser's cache, not the network.
    // The page itself is taken again when the cached one is of another build.
    await Promise.all(FILES.map(async (name) => {
      let response = await fetch(name, { cache: 'force-cache' });
      if (name === './' && !(await response.clone().text()).includes(VERSION)) {
        response = await fetch(name, { cache: 'no-cache' });
      }
      if (!response.ok) throw new Error(`${name}: ${response.status}`);
      await cache.put(name, response);
    }));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('lumano-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page from the network while there is one (a new build shows at once), else from the cache;
// its versioned files from the cache first.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(async () =>
      (await caches.open(CACHE)).match('./')));
    return;
  }
  event.respondWith((async () =>
    (await (await caches.open(CACHE)).match(request)) || fetch(request))());
});
