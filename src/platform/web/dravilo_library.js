// The browser half of the web backend: what web.cpp calls. The page's state lives in
// `window.draviloPage` (site/app.js makes it before the module starts).

var DraviloLibrary = {
  // Drawing is the page's painter (site/paint.js), which the page also uses before the app
  // runs; here are the pictures it is given from the app's memory and the pack's files.
  $DR__postset: 'DR.init();',
  $DR: {
    init: function() {
      DR.images = new Map();
      DR.memImages = new Map();
    },
    paint: function() { return window.draviloPaint; },
    imageOf: function(file) {
      var img = DR.images.get(file);
      if (img) return img.complete && img.naturalWidth > 0 ? img : null;
      img = new Image();
      // Files of the pack are served beside the page, under pack/.
      var url = file.indexOf('/pack/') === 0 ? 'pack/' + file.substring(6) : file;
      img.onload = function() { Module._dravilo_invalidate(); window.draviloPage.kick(); };
      img.src = url;
      DR.images.set(file, img);
      return null;
    },
  },

  dravilo_js_begin: function(target, stageW, stageH, color, w, h) {
    DR.paint().begin(target, stageW, stageH, color, w, h);
  },
  dravilo_js_shape: function(op, x, y, w, h, radius, fill, stroke, sw, alpha) {
    DR.paint().shape(op, x, y, w, h, radius, fill, stroke, sw, alpha);
  },
  dravilo_js_text: function(textPtr, font, size, align, bold, caret, color, x, y, w, h, alpha) {
    if (!DR.paint().ctx) return;
    DR.paint().text(UTF8ToString(textPtr), font, size, align, bold, caret, color, x, y, w, h, alpha);
  },
  dravilo_js_image: function(filePtr, rgba, iw, ih, key, x, y, w, h, alpha) {
    if (!DR.paint().ctx) return;
    var src = null;
    if (rgba) {
      src = DR.memImages.get(key);
      if (!src || src.width !== iw || src.height !== ih) {
        src = document.createElement('canvas');
        src.width = iw; src.height = ih;
        var data = new ImageData(new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + iw * ih * 4)), iw, ih);
        src.getContext('2d').putImageData(data, 0, 0);
        DR.memImages.set(key, src);
        // A few pictures in memory at a time (the share picture, the credits backdrop).
        while (DR.memImages.size > 8) DR.memImages.delete(DR.memImages.keys().next().value);
      }
    } else {
      key = UTF8ToString(filePtr);
      src = DR.imageOf(key);
    }
    DR.paint().image(src, key, x, y, w, h, alpha);
  },
  dravilo_js_clip: function(push, x, y, w, h) { DR.paint().clip(push, x, y, w, h); },
  dravilo_js_read: function(out, w, h) {
    var px = DR.paint().offscreen.getContext('2d').getImageData(0, 0, w, h).data;
    HEAPU8.set(px, out);
  },
  dravilo_js_png: function(rgba, w, h, pathPtr) {
    var c = document.createElement('canvas');
    c.width = w; c.height = h;
    c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + w * h * 4)), w, h), 0, 0);
    window.draviloPage.files[UTF8ToString(pathPtr)] = c.toDataURL('image/png');
    return 1;
  },
  dravilo_js_measure: function(textPtr, font, size, bold) {
    return DR.paint().measure(UTF8ToString(textPtr), font, size, bold);
  },

  dravilo_js_audio_buffer: function(id, samples, frames, channels, rate) {
    var page = window.draviloPage, ctx = page.audio();
    var b = ctx.createBuffer(channels, frames, rate);
    for (var ch = 0; ch < channels; ch++)
      b.copyToChannel(HEAPF32.subarray((samples >> 2) + ch * frames, (samples >> 2) + (ch + 1) * frames), ch);
    page.buffers.set(id, b);
  },
  dravilo_js_audio_free: function(id) { window.draviloPage.buffers.delete(id); },
  // The context's time while it runs, else -1.
  dravilo_js_audio_now: function() {
    var ctx = window.draviloPage.ctx;
    return ctx && ctx.state === 'running' ? ctx.currentTime : -1;
  },
  // Starts buffer `id` at `offset` s into it at the context's time `when` (-1: at once). A
  // start whose time has passed starts now: a stream as far in as it is late. Answers the
  // context's time at which `offset` sounds, -1 while the context is not running, -2 for a
  // stream that would start past its end.
  dravilo_js_audio_play: function(chan, id, offset, when, stream, namePtr) {
    var page = window.draviloPage, ctx = page.audio(), b = page.buffers.get(id);
    if (!b) return -1;
    var running = ctx.state === 'running', now = ctx.currentTime, at = offset, start = 0, heard = -1;
    if (running) {
      start = when < 0 ? now : when;
      if (start < now) {
        if (stream) at += now - start;
        heard = stream ? start : now;
        start = now;
      } else {
        heard = start;
      }
    }
    if (stream && at >= b.duration) return -2;
    var src = ctx.createBufferSource();
    src.buffer = b;
    src.connect(ctx.destination);
    src.start(start, Math.max(0, Math.min(at, b.duration)));
    page.sources.set(chan, src);
    src.onended = function() { if (page.sources.get(chan) === src) page.sources.delete(chan); };
    page.audioStarts.push({chan: chan, name: UTF8ToString(namePtr), offset: offset, duration: b.duration,
                           at: performance.now(),
                           when: running ? performance.now() + (start - now) * 1000 : performance.now(),
                           context: start, asked: when, state: ctx.state});
    if (page.audioStarts.length > 500) page.audioStarts.shift();
    return heard;
  },
  // Stops at the context's time `when` (-1, or a time passed: at once).
  dravilo_js_audio_stop: function(chan, when) {
    var page = window.draviloPage, src = page.sources.get(chan);
    if (!src) return;
    page.sources.delete(chan);
    page.audioStops.push({chan: chan, at: performance.now(), context: when});
    if (page.audioStops.length > 500) page.audioStops.shift();
    try { src.stop(when > 0 ? when : 0); } catch (e) {}
  },
  dravilo_js_fetch_sound: function(namePtr, urlPtr) {
    window.draviloPage.fetchSound(UTF8ToString(namePtr), UTF8ToString(urlPtr));
  },

  // The stored value (0: none); *refused is set to 1 when the browser will not read it.
  dravilo_js_store_get: function(keyPtr, refusedPtr) {
    var v = null;
    try { v = window.localStorage.getItem(UTF8ToString(keyPtr)); }
    catch (e) { if (refusedPtr) HEAP32[refusedPtr >> 2] = 1; return 0; }
    if (v === null) return 0;
    var n = lengthBytesUTF8(v) + 1, p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
  },
  dravilo_js_store_set: function(keyPtr, valuePtr) {
    try { window.localStorage.setItem(UTF8ToString(keyPtr), UTF8ToString(valuePtr)); return 1; }
    catch (e) { return 0; }
  },

  dravilo_js_dialog: function(id, titlePtr, messagePtr, buttonsPtr, dark) {
    window.draviloPage.dialog(id, UTF8ToString(titlePtr), UTF8ToString(messagePtr),
                              JSON.parse(UTF8ToString(buttonsPtr)), !!dark);
  },
  dravilo_js_notify: function(titlePtr, messagePtr) {
    window.draviloPage.notify(UTF8ToString(titlePtr), UTF8ToString(messagePtr));
  },
  dravilo_js_share: function(subjectPtr, messagePtr, rgba, w, h) {
    var png = null;
    if (rgba && w > 0 && h > 0) {
      var c = document.createElement('canvas');
      c.width = w; c.height = h;
      c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + w * h * 4)), w, h), 0, 0);
      png = c;
    }
    window.draviloPage.share(UTF8ToString(subjectPtr), UTF8ToString(messagePtr), png);
    return 1;
  },
  dravilo_js_open: function(urlPtr) {
    var url = UTF8ToString(urlPtr);
    if (!/^https?:\/\//i.test(url)) return 0;
    window.draviloPage.openUrl(url);
    return 1;
  },
  dravilo_js_mail: function(urlPtr) {
    var url = UTF8ToString(urlPtr);
    if (url.indexOf('mailto:') !== 0) return 0;
    window.draviloPage.openMail(url);
    return 1;
  },
  dravilo_js_keep_awake: function(on) { window.draviloPage.keepAwake(!!on); },
  dravilo_js_log: function(linePtr) { console.debug('dravilo: ' + UTF8ToString(linePtr)); },
  dravilo_js_exit: function() { window.draviloPage.exited(); },

  // The microphone (app.js: captureStart ... captureTake).
  dravilo_js_capture_start: function() { window.draviloPage.captureStart(); },
  dravilo_js_capture_stop: function(maxMs) { return window.draviloPage.captureStop(maxMs); },
  dravilo_js_capture_rate: function() { return window.draviloPage.captureRate(); },
  dravilo_js_capture_take: function(out, n) {
    var s = window.draviloPage.captureTake();
    HEAP16.set(s.subarray(0, n), out >> 1);
  },
};

autoAddDeps(DraviloLibrary, '$DR');
mergeInto(LibraryManager.library, DraviloLibrary);
