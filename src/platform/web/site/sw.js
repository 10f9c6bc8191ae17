// Keeps the whole site for offline use: the page, the app and the first-load files when it
// installs, then every sound of the pack behind them; answers from the cache first.
'use strict';
var VERSION = '@VERSION@';
var CACHE = 'dravilo-' + VERSION;
var CORE = @CORE@;
var REST = @REST@;

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(CACHE).then(function (c) { return c.addAll(CORE); }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('dravilo-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }).then(function () {
    // The sounds, one after another, without holding up the start.
    caches.open(CACHE).then(function (c) {
      return REST.reduce(function (p, url) {
        return p.then(function () {
          return c.match(url).then(function (hit) { return hit || c.add(url).catch(function () {}); });
        });
      }, Promise.resolve());
    });
  }));
});

// The cache opened once while the worker lives: the page's first requests all come at once.
var opened = null;
function cache() {
  if (!opened) opened = caches.open(CACHE).catch(function (e) { opened = null; throw e; });
  return opened;
}

self.addEventListener('fetch', function (e) {
  if (e.request.method !== 'GET' || new URL(e.request.url).origin !== self.location.origin) return;
  e.respondWith(cache().then(function (c) {
    // A page may be opened with a query (a shortcut's); the files are asked for without one.
    // (A match that ignores the query reads every entry: only when the plain one misses.)
    return c.match(e.request).then(function (hit) {
      return hit || (e.request.mode === 'navigate' ? c.match(e.request, {ignoreSearch: true}) : hit);
    }).then(function (hit) {
      if (hit) return hit;
      return fetch(e.request).then(function (r) {
        if (r.ok) c.put(e.request, r.clone());
        return r;
      });
    });
  }));
});
