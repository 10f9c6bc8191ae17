// The browser half of the web backend: what web.cpp calls. The page's state lives in
// `window.draviloPage` (site/app.js makes it before the module starts).

var DraviloLibrary = {
  $DR__postset: 'DR.init();',
  $DR: {
    init: function() {
      DR.texts = new Map();
      DR.images = new Map();
      DR.memImages = new Map();
    },
    page: function() { return window.draviloPage; },
    families: ['dravilo-latin', 'dravilo-arabic', 'dravilo-hindi'],
    fontOf: function(font, px, bold) {
      var f = DR.families[font] || 'dravilo-latin';
      // The Latin font is the fallback of the other two.
      return (bold ? 'bold ' : '') + px + 'px "' + f + '", "dravilo-latin", sans-serif';
    },
    rgba: function(c, alpha) {
      c = c >>> 0;
      var a = ((c & 255) / 255) * alpha;
      return 'rgba(' + (c >>> 24) + ',' + ((c >>> 16) & 255) + ',' + ((c >>> 8) & 255) + ',' + a + ')';
    },
    // The target drawn on: the page's canvas or a canvas for pictures of the stage.
    ctx: null, depth: 0, scale: 1, ox: 0, oy: 0, offscreen: null,
    measureCtx: null,
    texts: null, textBytes: 0, textBudget: 48 << 20, textRenders: 0,
    images: null,
    memImages: null,
    measurer: function() {
      if (!DR.measureCtx) DR.measureCtx = document.createElement('canvas').getContext('2d');
      return DR.measureCtx;
    },
    // Lines of a text wrapped at `wrap` pixels (0: no wrapping) as SDL_ttf wraps: at spaces,
    // a word wider than the line on a line of its own, and at line breaks.
    wrapLines: function(ctx, text, wrap) {
      var out = [];
      var paras = text.split('\n');
      for (var p = 0; p < paras.length; p++) {
        var para = paras[p];
        if (!wrap || ctx.measureText(para).width <= wrap) { out.push(para); continue; }
        var words = para.split(' '), line = '';
        for (var i = 0; i < words.length; i++) {
          var next = line ? line + ' ' + words[i] : words[i];
          if (line && ctx.measureText(next).width > wrap) { out.push(line); line = words[i]; }
          else line = next;
        }
        out.push(line);
      }
      return out;
    },
    // A text rendered once at its pixel size, kept until the cache is over its budget.
    textCanvas: function(text, font, px, bold, align, color, wrap) {
      var key = text + '\x1f' + font + '|' + px + '|' + bold + '|' + align + '|' + color + '|' + wrap;
      var hit = DR.texts.get(key);
      if (hit) { DR.texts.delete(key); DR.texts.set(key, hit); return hit; }
      var m = DR.measurer();
      m.font = DR.fontOf(font, px, bold);
      m.direction = font === 1 ? 'rtl' : 'ltr';
      var lines = DR.wrapLines(m, text, wrap);
      var probe = m.measureText(text || 'M');
      var ascent = probe.fontBoundingBoxAscent || px * 0.9, descent = probe.fontBoundingBoxDescent || px * 0.3;
      var lineH = Math.ceil(ascent + descent);
      var widths = lines.map(function(l) { return m.measureText(l).width; });
      var w = Math.ceil(wrap && lines.length > 1 ? wrap : Math.max.apply(null, widths.concat([1])));
      var h = Math.max(1, lineH * lines.length);
      var c = document.createElement('canvas');
      c.width = Math.max(1, w); c.height = h;
      var x = c.getContext('2d');
      x.font = m.font;
      x.direction = m.direction;
      x.textBaseline = 'alphabetic';
      x.textAlign = 'left';
      x.fillStyle = DR.rgba((color | 255) >>> 0, 1);
      for (var i = 0; i < lines.length; i++) {
        var lx = align === 1 ? (w - widths[i]) / 2 : align === 2 ? w - widths[i] : 0;
        x.fillText(lines[i], lx, i * lineH + ascent);
      }
      DR.textRenders++;
      var entry = {canvas: c, w: w, h: h, lineW: widths[widths.length - 1] || 0, bytes: w * h * 4};
      DR.texts.set(key, entry);
      DR.textBytes += entry.bytes;
      // The least recently drawn go first.
      while (DR.textBytes > DR.textBudget && DR.texts.size > 1) {
        var first = DR.texts.keys().next().value;
        DR.textBytes -= DR.texts.get(first).bytes;
        DR.texts.delete(first);
      }
      return entry;
    },
    imageOf: function(file) {
      var img = DR.images.get(file);
      if (img) return img.complete && img.naturalWidth > 0 ? img : null;
      img = new Image();
      // Files of the pack are served beside the page, under pack/.
      var url = file.indexOf('/pack/') === 0 ? 'pack/' + file.substring(6) : file;
      img.onload = function() { Module._dravilo_invalidate(); DR.page().kick(); };
      img.src = url;
      DR.images.set(file, img);
      return null;
    },
  },

  dravilo_js_begin__deps: ['$DR'],
  dravilo_js_begin: function(target, stageW, stageH, color, w, h) {
    if (target < 0) {
      // Clips left open by the list are closed with the frame.
      if (DR.ctx) for (; DR.depth >= 0; DR.depth--) DR.ctx.restore();
      DR.ctx = null;
      return;
    }
    var ctx, outW, outH, dpr = 1;
    if (target === 0) {
      var canvas = DR.page().canvas;
      dpr = window.devicePixelRatio || 1;
      var cw = Math.round(canvas.clientWidth * dpr), ch = Math.round(canvas.clientHeight * dpr);
      if (canvas.width !== cw || canvas.height !== ch) { canvas.width = cw; canvas.height = ch; }
      ctx = canvas.getContext('2d', {alpha: false});
      outW = cw; outH = ch;
    } else {
      if (!DR.offscreen) DR.offscreen = document.createElement('canvas');
      DR.offscreen.width = w; DR.offscreen.height = h;
      ctx = DR.offscreen.getContext('2d', {willReadFrequently: true});
      outW = w; outH = h;
    }
    // Show all: one scale, centred, bands where the shapes differ.
    var s = Math.min(outW / stageW, outH / stageH);
    DR.scale = s; DR.ox = (outW - stageW * s) / 2; DR.oy = (outH - stageH * s) / 2;
    DR.target = target;
    if (target === 0) {
      DR.page().view = {scale: s / dpr, ox: DR.ox / dpr, oy: DR.oy / dpr};
      // What the frame says where, in CSS pixels (for tests of what was drawn).
      DR.page().texts = [];
    }
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, outW, outH);
    ctx.fillStyle = DR.rgba(color | 255, 1);
    ctx.fillRect(DR.ox, DR.oy, stageW * s, stageH * s);
    ctx.beginPath();
    ctx.rect(DR.ox, DR.oy, stageW * s, stageH * s);
    ctx.clip();
    ctx.setTransform(s, 0, 0, s, DR.ox, DR.oy);
    DR.ctx = ctx;
    DR.depth = 0;
  },

  dravilo_js_shape__deps: ['$DR'],
  dravilo_js_shape: function(op, x, y, w, h, radius, fill, stroke, sw, alpha) {
    var ctx = DR.ctx;
    if (!ctx) return;
    fill = fill >>> 0; stroke = stroke >>> 0;
    ctx.beginPath();
    if (op === 0) {
      ctx.rect(x, y, w, h);
    } else if (op === 1) {
      var r = Math.max(0, Math.min(radius, Math.min(w, h) / 2));
      ctx.moveTo(x + r, y);
      ctx.arcTo(x + w, y, x + w, y + h, r);
      ctx.arcTo(x + w, y + h, x, y + h, r);
      ctx.arcTo(x, y + h, x, y, r);
      ctx.arcTo(x, y, x + w, y, r);
      ctx.closePath();
    } else {
      ctx.arc(x + w / 2, y + h / 2, Math.max(0, Math.min(w, h) / 2), 0, 2 * Math.PI);
    }
    if ((fill & 255) > 0) { ctx.fillStyle = DR.rgba(fill, alpha); ctx.fill(); }
    if (sw > 0 && (stroke & 255) > 0) { ctx.lineWidth = sw; ctx.strokeStyle = DR.rgba(stroke, alpha); ctx.stroke(); }
  },

  dravilo_js_text__deps: ['$DR'],
  dravilo_js_text: function(textPtr, font, size, align, bold, caret, color, x, y, w, h, alpha) {
    var ctx = DR.ctx;
    if (!ctx) return;
    var text = UTF8ToString(textPtr);
    var s = DR.scale, px = Math.round(size * s);
    if (px <= 0) return;
    color = color >>> 0;
    var lineW = 0, textH = px * 1.2;
    if (text) {
      var t = DR.textCanvas(text, font, px, bold, align, color & 0xffffff00, Math.floor(w * s));
      var tw = t.w / s, th = t.h / s;
      var tx = align === 1 ? x + (w - tw) / 2 : align === 2 ? x + w - tw : x;
      ctx.globalAlpha = ((color & 255) / 255) * alpha;
      ctx.drawImage(t.canvas, tx, y + (h - th) / 2, tw, th);
      ctx.globalAlpha = 1;
      lineW = Math.min(t.lineW / s, w);
      textH = th;
      if (DR.target === 0) {
        var v = DR.page().view;
        DR.page().texts.push({text: text, font: font, x: v.ox + tx * v.scale, y: v.oy + (y + (h - th) / 2) * v.scale,
                              w: tw * v.scale, h: th * v.scale});
      }
    }
    if (caret) {
      var right = align === 1 ? x + (w + lineW) / 2 : align === 2 ? x + w : x + lineW;
      var ch = Math.min(textH, h);
      ctx.fillStyle = DR.rgba(color, alpha);
      ctx.fillRect(right + 1 / s, y + (h - ch) / 2, Math.max(1 / s, 2), ch);
    }
  },

  dravilo_js_image__deps: ['$DR'],
  dravilo_js_image: function(filePtr, rgba, iw, ih, key, x, y, w, h, alpha) {
    var ctx = DR.ctx;
    if (!ctx) return;
    var src = null, sw = 0, sh = 0;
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
      sw = iw; sh = ih;
    } else {
      src = DR.imageOf(UTF8ToString(filePtr));
      if (!src) return;
      sw = src.naturalWidth; sh = src.naturalHeight;
    }
    if (w <= 0 || h <= 0) { w = sw; h = sh; }
    ctx.globalAlpha = Math.max(0, Math.min(1, alpha));
    ctx.drawImage(src, x, y, w, h);
    ctx.globalAlpha = 1;
  },

  dravilo_js_clip__deps: ['$DR'],
  dravilo_js_clip: function(push, x, y, w, h) {
    var ctx = DR.ctx;
    if (!ctx) return;
    if (push) {
      DR.depth++;
      ctx.save();
      ctx.beginPath();
      ctx.rect(x, y, Math.max(0, w), Math.max(0, h));
      ctx.clip();
    } else if (DR.depth > 0) {
      DR.depth--;
      ctx.restore();
    }
  },

  dravilo_js_read__deps: ['$DR'],
  dravilo_js_read: function(out, w, h) {
    var px = DR.offscreen.getContext('2d').getImageData(0, 0, w, h).data;
    HEAPU8.set(px, out);
  },

  dravilo_js_png__deps: ['$DR'],
  dravilo_js_png: function(rgba, w, h, pathPtr) {
    var c = document.createElement('canvas');
    c.width = w; c.height = h;
    c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + w * h * 4)), w, h), 0, 0);
    DR.page().files[UTF8ToString(pathPtr)] = c.toDataURL('image/png');
    return 1;
  },

  dravilo_js_measure__deps: ['$DR'],
  dravilo_js_measure: function(textPtr, font, size, bold) {
    var m = DR.measurer();
    // Measured at four times the size and scaled back, as the desktop measures.
    m.font = DR.fontOf(font, Math.round(size * 4), bold);
    m.direction = font === 1 ? 'rtl' : 'ltr';
    return m.measureText(UTF8ToString(textPtr)).width / 4;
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

  dravilo_js_store_get: function(keyPtr) {
    var v = null;
    try { v = window.localStorage.getItem(UTF8ToString(keyPtr)); } catch (e) { v = null; }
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
