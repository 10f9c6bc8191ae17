// The canvas painter: the app's draw list as Canvas 2D calls on the page's canvas (or on a
// canvas for pictures of the stage), in stage units. The app calls it through its module
// (dravilo_library.js); the page calls it too, to put the start screen's first frame on the
// canvas from the site's recording of it while the app is still loading.
(function () {
  'use strict';
  var roles = ['latin', 'arabic', 'hindi'];

  var P = window.draviloPaint = {
    ctx: null, depth: 0, scale: 1, ox: 0, oy: 0, target: 0, offscreen: null,
    measureCtx: null,
    texts: new Map(), textBytes: 0, textBudget: 48 << 20, textRenders: 0,
    // While set, the calls painted on the page's canvas are kept here, as the recording
    // holds them (to compare the app's first frame with the one replayed).
    calls: null,
    // The fonts' family names: "dravilo-" and the role (the pack's fonts), or the page's
    // cut-down copies of them that the replayed first frame is drawn with.
    face: 'dravilo-',
  };

  function page() { return window.draviloPage; }

  P.fontOf = function (font, px, bold) {
    var f = P.face + (roles[font] || 'latin');
    // The Latin font is the fallback of the other two.
    return (bold ? 'bold ' : '') + px + 'px "' + f + '", "' + P.face + 'latin", sans-serif';
  };
  P.rgba = function (c, alpha) {
    c = c >>> 0;
    var a = ((c & 255) / 255) * alpha;
    return 'rgba(' + (c >>> 24) + ',' + ((c >>> 16) & 255) + ',' + ((c >>> 8) & 255) + ',' + a + ')';
  };
  P.measurer = function () {
    if (!P.measureCtx) P.measureCtx = document.createElement('canvas').getContext('2d');
    return P.measureCtx;
  };
  function keep(call) { if (P.calls && P.target === 0) P.calls.push(call); }

  // Lines of a text wrapped at `wrap` pixels (0: no wrapping) as SDL_ttf wraps: at spaces,
  // a word wider than the line on a line of its own, and at line breaks.
  P.wrapLines = function (ctx, text, wrap) {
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
  };

  // A text rendered once at its pixel size, kept until the cache is over its budget.
  P.textCanvas = function (text, font, px, bold, align, color, wrap) {
    var key = text + '\x1f' + font + '|' + px + '|' + bold + '|' + align + '|' + color + '|' + wrap;
    var hit = P.texts.get(key);
    if (hit) { P.texts.delete(key); P.texts.set(key, hit); return hit; }
    var m = P.measurer();
    m.font = P.fontOf(font, px, bold);
    m.direction = font === 1 ? 'rtl' : 'ltr';
    var lines = P.wrapLines(m, text, wrap);
    var probe = m.measureText(text || 'M');
    var ascent = probe.fontBoundingBoxAscent || px * 0.9, descent = probe.fontBoundingBoxDescent || px * 0.3;
    var lineH = Math.ceil(ascent + descent);
    var widths = lines.map(function (l) { return m.measureText(l).width; });
    var w = Math.ceil(wrap && lines.length > 1 ? wrap : Math.max.apply(null, widths.concat([1])));
    var h = Math.max(1, lineH * lines.length);
    var c = document.createElement('canvas');
    c.width = Math.max(1, w); c.height = h;
    var x = c.getContext('2d');
    x.font = m.font;
    x.direction = m.direction;
    x.textBaseline = 'alphabetic';
    x.textAlign = 'left';
    x.fillStyle = P.rgba((color | 255) >>> 0, 1);
    for (var i = 0; i < lines.length; i++) {
      var lx = align === 1 ? (w - widths[i]) / 2 : align === 2 ? w - widths[i] : 0;
      x.fillText(lines[i], lx, i * lineH + ascent);
    }
    P.textRenders++;
    var entry = {canvas: c, w: w, h: h, lineW: widths[widths.length - 1] || 0, bytes: w * h * 4};
    P.texts.set(key, entry);
    P.textBytes += entry.bytes;
    // The least recently drawn go first.
    while (P.textBytes > P.textBudget && P.texts.size > 1) {
      var first = P.texts.keys().next().value;
      P.textBytes -= P.texts.get(first).bytes;
      P.texts.delete(first);
    }
    return entry;
  };

  // The page's canvas at the device's pixels, with its context: made once the page is read,
  // while its files are still on their way, so that the first frame does not wait for it.
  P.canvas = function () {
    var canvas = page().canvas, dpr = window.devicePixelRatio || 1;
    var cw = Math.round(canvas.clientWidth * dpr), ch = Math.round(canvas.clientHeight * dpr);
    if (canvas.width !== cw || canvas.height !== ch) { canvas.width = cw; canvas.height = ch; }
    return canvas.getContext('2d', {alpha: false});
  };

  // Starts a frame on target 0 (the page's canvas) or 1 (a picture of w × h); target -1 ends it.
  P.begin = function (target, stageW, stageH, color, w, h) {
    if (target < 0) {
      // Clips left open by the list are closed with the frame.
      if (P.ctx) for (; P.depth >= 0; P.depth--) P.ctx.restore();
      P.ctx = null;
      return;
    }
    var ctx, outW, outH, dpr = 1;
    if (target === 0) {
      dpr = window.devicePixelRatio || 1;
      ctx = P.canvas();
      outW = ctx.canvas.width; outH = ctx.canvas.height;
    } else {
      if (!P.offscreen) P.offscreen = document.createElement('canvas');
      P.offscreen.width = w; P.offscreen.height = h;
      ctx = P.offscreen.getContext('2d', {willReadFrequently: true});
      outW = w; outH = h;
    }
    // Show all: one scale, centred, bands where the shapes differ.
    var s = Math.min(outW / stageW, outH / stageH);
    P.scale = s; P.ox = (outW - stageW * s) / 2; P.oy = (outH - stageH * s) / 2;
    P.target = target;
    if (target === 0) {
      page().view = {scale: s / dpr, ox: P.ox / dpr, oy: P.oy / dpr};
      // What the frame says where, in CSS pixels (for tests of what was drawn).
      page().texts = [];
      keep(['b', stageW, stageH, color >>> 0]);
    }
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, outW, outH);
    ctx.fillStyle = P.rgba(color | 255, 1);
    ctx.fillRect(P.ox, P.oy, stageW * s, stageH * s);
    ctx.beginPath();
    ctx.rect(P.ox, P.oy, stageW * s, stageH * s);
    ctx.clip();
    ctx.setTransform(s, 0, 0, s, P.ox, P.oy);
    P.ctx = ctx;
    P.depth = 0;
  };

  // op 0 a rectangle, 1 a rounded one, 2 the circle in the box.
  P.shape = function (op, x, y, w, h, radius, fill, stroke, sw, alpha) {
    var ctx = P.ctx;
    if (!ctx) return;
    fill = fill >>> 0; stroke = stroke >>> 0;
    keep(['s', op, x, y, w, h, radius, fill, stroke, sw, alpha]);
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
    if ((fill & 255) > 0) { ctx.fillStyle = P.rgba(fill, alpha); ctx.fill(); }
    if (sw > 0 && (stroke & 255) > 0) { ctx.lineWidth = sw; ctx.strokeStyle = P.rgba(stroke, alpha); ctx.stroke(); }
  };

  // A text in its box: font 0 Latin, 1 Arabic (right to left), 2 Hindi; align 0 left, 1 centre,
  // 2 right; with a caret after it when `caret`.
  P.text = function (text, font, size, align, bold, caret, color, x, y, w, h, alpha) {
    var ctx = P.ctx;
    if (!ctx) return;
    color = color >>> 0;
    keep(['t', text, font, size, align, bold, caret, color, x, y, w, h, alpha]);
    var s = P.scale, px = Math.round(size * s);
    if (px <= 0) return;
    var lineW = 0, textH = px * 1.2;
    if (text) {
      var t = P.textCanvas(text, font, px, bold, align, color & 0xffffff00, Math.floor(w * s));
      var tw = t.w / s, th = t.h / s;
      var tx = align === 1 ? x + (w - tw) / 2 : align === 2 ? x + w - tw : x;
      ctx.globalAlpha = ((color & 255) / 255) * alpha;
      ctx.drawImage(t.canvas, tx, y + (h - th) / 2, tw, th);
      ctx.globalAlpha = 1;
      lineW = Math.min(t.lineW / s, w);
      textH = th;
      if (P.target === 0) {
        var v = page().view;
        page().texts.push({text: text, font: font, x: v.ox + tx * v.scale, y: v.oy + (y + (h - th) / 2) * v.scale,
                           w: tw * v.scale, h: th * v.scale});
      }
    }
    if (caret) {
      var right = align === 1 ? x + (w + lineW) / 2 : align === 2 ? x + w : x + lineW;
      var ch = Math.min(textH, h);
      ctx.fillStyle = P.rgba(color, alpha);
      ctx.fillRect(right + 1 / s, y + (h - ch) / 2, Math.max(1 / s, 2), ch);
    }
  };

  // A picture (an image or a canvas) in its box; its own size where the box has none.
  P.image = function (src, key, x, y, w, h, alpha) {
    var ctx = P.ctx;
    if (!ctx || !src) return;
    keep(['i', key, x, y, w, h, alpha]);
    if (w <= 0 || h <= 0) { w = src.naturalWidth || src.width; h = src.naturalHeight || src.height; }
    ctx.globalAlpha = Math.max(0, Math.min(1, alpha));
    ctx.drawImage(src, x, y, w, h);
    ctx.globalAlpha = 1;
  };

  P.clip = function (push, x, y, w, h) {
    var ctx = P.ctx;
    if (!ctx) return;
    keep(['c', push, x, y, w, h]);
    if (push) {
      P.depth++;
      ctx.save();
      ctx.beginPath();
      ctx.rect(x, y, Math.max(0, w), Math.max(0, h));
      ctx.clip();
    } else if (P.depth > 0) {
      P.depth--;
      ctx.restore();
    }
  };

  // The width of a text in stage units, measured at four times the size and scaled back, as
  // the desktop measures.
  P.measure = function (text, font, size, bold) {
    var m = P.measurer();
    m.font = P.fontOf(font, Math.round(size * 4), bold);
    m.direction = font === 1 ? 'rtl' : 'ltr';
    return m.measureText(text).width / 4;
  };

  // Draws with the fonts of family names `face` + role from here on; the texts rendered with
  // others are let go.
  P.useFaces = function (face) {
    if (face === P.face) return;
    P.face = face;
    P.texts.clear();
    P.textBytes = 0;
  };

  // A frame as the site recorded it: ['b', stageW, stageH, colour] and then the shapes, texts
  // and clips, each with the arguments above. On the page's canvas, or with `w` × `h` on a
  // picture (P.offscreen).
  P.replay = function (calls, w, h) {
    for (var i = 0; i < calls.length; i++) {
      var c = calls[i];
      switch (c[0]) {
        case 'b': P.begin(w ? 1 : 0, c[1], c[2], c[3], w || 0, h || 0); break;
        case 's': P.shape(c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10]); break;
        case 't': P.text(c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], c[12]); break;
        case 'c': P.clip(c[1], c[2], c[3], c[4], c[5]); break;
        default: break;
      }
    }
    P.begin(-1);
  };
})();
