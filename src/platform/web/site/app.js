// The page: paints the start screen from the site's recording of it as soon as it is read,
// loads the app (scene, fonts and the WebAssembly first, the other-apps list behind them),
// then joins the browser's input, sound, history and services to it. The site puts this
// script into the page itself, after the painter (paint.js).
(function () {
  'use strict';
  var canvas = document.getElementById('stage');
  var bar = document.querySelector('#loading > div');
  var M = null;
  var timer = 0, raf = 0, stopped = false;
  var wakeLock = null, wantAwake = false;

  var page = window.draviloPage = {
    canvas: canvas,
    view: {scale: 1, ox: 0, oy: 0},
    files: {},
    buffers: new Map(),
    sources: new Map(),
    audioStarts: [],
    audioStops: [],
    shares: [],
    soundLoads: [],
    timing: {navigationStart: 0},
    later: null,
    ctx: null,
    unlocked: false,
    audio: function () {
      if (!page.ctx) {
        var C = window.AudioContext || window.webkitAudioContext;
        page.ctx = new C({latencyHint: 'interactive'});
      }
      return page.ctx;
    },
    kick: function () {
      if (stopped || !M) return;
      clearTimeout(timer);
      timer = 0;
      if (!raf) raf = requestAnimationFrame(step);
    },
    fetchSound: function (name, url) {
      var t0 = performance.now();
      page.soundLoads.push({name: name, asked: t0});
      fetch(url).then(function (r) { return r.ok ? r.arrayBuffer() : null; })
        .catch(function () { return null; })
        .then(function (buf) { soundData(name, buf); });
    },
    dialog: showDialog,
    notify: notify,
    share: share,
    openUrl: function (url) { window.open(url, '_blank', 'noopener'); },
    openMail: function (url) { window.location.href = url; },
    keepAwake: function (on) { wantAwake = on; holdAwake(); },
    exited: exited,
  };

  // ------------------------------------------------------------ the microphone
  // Recorded from getUserMedia while the learner holds the control: mono float chunks at the
  // audio context's rate, handed to the app as 16-bit samples at the release. The stream is
  // let go after each recording, so the browser's microphone indicator goes with it.
  var mic = {want: false, stream: null, source: null, node: null, chunks: [], rate: 0, taken: new Int16Array(0)};

  function micRelease() {
    if (mic.node) { try { mic.node.disconnect(); } catch (e) {} mic.node.onaudioprocess = null; }
    if (mic.source) { try { mic.source.disconnect(); } catch (e) {} }
    if (mic.stream) mic.stream.getTracks().forEach(function (t) { t.stop(); });
    mic.node = mic.source = mic.stream = null;
  }

  page.captureStart = function () {
    micRelease();
    mic.want = true;
    mic.chunks = [];
    var refuse = function (denied) { mic.want = false; if (M) M._dravilo_capture_refused(denied ? 1 : 0); page.kick(); };
    if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) { refuse(false); return; }
    var ctx = page.audio();
    navigator.mediaDevices.getUserMedia({audio: {channelCount: 1, echoCancellation: false}}).then(function (stream) {
      if (!mic.want) { stream.getTracks().forEach(function (t) { t.stop(); }); return; }  // released meanwhile
      mic.stream = stream;
      mic.rate = ctx.sampleRate;
      mic.source = ctx.createMediaStreamSource(stream);
      mic.node = ctx.createScriptProcessor(4096, 1, 1);
      mic.node.onaudioprocess = function (e) {
        if (mic.want) mic.chunks.push(new Float32Array(e.inputBuffer.getChannelData(0)));
      };
      mic.source.connect(mic.node);
      mic.node.connect(ctx.destination);  // a script node runs only when it leads somewhere; it outputs silence
    }, function (err) {
      refuse(!!err && (err.name === 'NotAllowedError' || err.name === 'SecurityError'));
    });
  };
  page.captureStop = function (maxMs) {
    mic.want = false;
    var most = Math.floor(maxMs * (mic.rate || 0) / 1000), n = 0;
    mic.chunks.forEach(function (c) { n += c.length; });
    n = Math.min(n, most);
    var out = new Int16Array(n), at = 0;
    for (var i = 0; i < mic.chunks.length && at < n; i++) {
      var c = mic.chunks[i];
      for (var k = 0; k < c.length && at < n; k++) out[at++] = Math.max(-32768, Math.min(32767, Math.round(c[k] * 32767)));
    }
    mic.chunks = [];
    micRelease();
    mic.taken = out;
    return n;
  };
  page.captureRate = function () { return mic.rate; };
  page.captureTake = function () { var t = mic.taken; mic.taken = new Int16Array(0); return t; };

  // ------------------------------------------------------------ the loop

  function step() {
    raf = 0;
    if (stopped) return;
    var t0 = performance.now();
    var wait = M._dravilo_step();
    if (entry.style.display !== 'none') syncEntry(false);
    if (page.frameTimes) page.frameTimes.push(performance.now() - t0);
    if (!page.appFrameAt) {
      page.appFrameAt = performance.now();
      if (!page.firstFrameAt) page.firstFrameAt = page.appFrameAt;
      document.getElementById('loading').style.display = 'none';
      compareFrame();
      // The audio context takes a while to open (tens of ms): after the first frame, not before.
      setTimeout(page.audio, 0);
    }
    if (wait < 0) return;
    // Idle when nothing is due: sleep until it is (input wakes the loop at once).
    if (wait <= 17) raf = requestAnimationFrame(step);
    else timer = setTimeout(function () { timer = 0; raf = requestAnimationFrame(step); }, wait - 8);
  }

  function soundData(name, buf) {
    if (!M) return;
    var n = buf ? buf.byteLength : 0, p = n ? M._malloc(n) : 0;
    if (p) M.HEAPU8.set(new Uint8Array(buf), p);
    var t0 = performance.now();
    M.ccall('dravilo_sound_data', null, ['string', 'number', 'number'], [name, p, n]);
    for (var i = page.soundLoads.length - 1; i >= 0; i--)
      if (page.soundLoads[i].name === name) {
        page.soundLoads[i].arrived = t0;
        page.soundLoads[i].decodeMs = performance.now() - t0;
        page.soundLoads[i].bytes = n;
        break;
      }
    if (p) M._free(p);
    page.kick();
  }

  // ------------------------------------------------------------ input

  var pointerIds = new Map();
  function pointerId(e) {
    if (!pointerIds.has(e.pointerId)) {
      var used = new Set(pointerIds.values()), id = 0;
      while (used.has(id)) id++;
      pointerIds.set(e.pointerId, id);
    }
    return pointerIds.get(e.pointerId);
  }
  // Input on the replayed first frame, while the app is still on its way: handed to it as soon
  // as it runs, so that an early tap is not lost.
  var early = [];
  function pointer(kind, e) {
    if (stopped || (!M && !page.replayedAt)) return;
    var r = canvas.getBoundingClientRect(), v = page.view;
    var x = (e.clientX - r.left - v.ox) / v.scale, y = (e.clientY - r.top - v.oy) / v.scale;
    var id = pointerId(e);
    if (kind === 2) pointerIds.delete(e.pointerId);
    var touch = e.pointerType === 'mouse' ? 0 : 1;
    if (!M) {
      early.push([kind, id, x, y, touch]);
      if (kind === 2) {
        bars.classList.add('waiting');
        bars.style.display = 'block';
      }
      return;
    }
    M._dravilo_pointer(kind, id, x, y, touch);
    page.kick();
  }
  var down = new Set();
  canvas.addEventListener('pointerdown', function (e) {
    e.preventDefault();
    down.add(e.pointerId);
    try { canvas.setPointerCapture(e.pointerId); } catch (err) {}
    pointer(0, e);
  });
  canvas.addEventListener('pointermove', function (e) {
    if (down.has(e.pointerId)) pointer(1, e);
  });
  function release(e) {
    if (!down.has(e.pointerId)) return;
    down.delete(e.pointerId);
    // A release is a user activation (a touch's pointerdown is not): sound and history
    // may be unlocked here, before the app hears it, so that what it starts is heard.
    unlock();
    page.lastRelease = e.timeStamp;
    pointer(2, e);
    // Still inside the release's activation: a focused entry gets the page's input, and the
    // phone its keyboard.
    syncEntry(true);
  }
  canvas.addEventListener('pointerup', release);

  // ------------------------------------------------------------ text entry

  var entry = document.getElementById('entry');
  page.entry = entry;
  // Puts the page's input over the app's focused entry (or hides it when none is focused);
  // `focus` focuses it, which a phone only honours inside a user activation.
  function syncEntry(focus) {
    if (!M || stopped) return;
    var text = M.ccall('dravilo_entry', 'string', [], []);
    if (!text) {
      if (entry.style.display !== 'none') { entry.style.display = 'none'; entry.blur(); }
      return;
    }
    var f = JSON.parse(text), r = canvas.getBoundingClientRect(), v = page.view;
    entry.style.left = (r.left + v.ox + f.x * v.scale) + 'px';
    entry.style.top = (r.top + v.oy + f.y * v.scale) + 'px';
    entry.style.width = Math.max(1, f.w * v.scale) + 'px';
    entry.style.height = Math.max(1, f.h * v.scale) + 'px';
    entry.inputMode = f.digits ? 'numeric' : 'text';
    entry.pattern = f.digits ? '[0-9]*' : '';
    if (entry.value !== f.text) entry.value = f.text;
    entry.style.display = 'block';
    if (focus && document.activeElement !== entry) entry.focus({preventScroll: true});
  }
  page.syncEntry = syncEntry;
  entry.addEventListener('input', function () {
    if (!M || stopped) return;
    var kept = M.ccall('dravilo_entry_set', 'string', ['string'], [entry.value]);
    if (kept !== entry.value) entry.value = kept;
    page.kick();
  });
  entry.addEventListener('keydown', function (e) {
    if (!M || stopped) return;
    if (e.key === 'Enter') {
      e.preventDefault();
      M._dravilo_entry_submit();
      page.kick();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      entry.blur();
      back();
    }
  });
  canvas.addEventListener('pointercancel', release);
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  function unlock() {
    if (page.unlocked) return;
    page.unlocked = true;
    var ctx = page.audio();
    if (ctx.state !== 'running') ctx.resume();
    // Chrome skips history entries pushed without a user activation when Back is pressed.
    history.pushState({dravilo: 'guard'}, '');
  }

  // The browser's Back and Escape are the device's Back key.
  function back() {
    if (!M || stopped) return;
    M._dravilo_back();
    page.kick();
  }
  history.replaceState({dravilo: 'base'}, '');
  history.pushState({dravilo: 'guard'}, '');
  window.addEventListener('popstate', function () {
    if (stopped) return;
    back();
    if (!stopped) history.pushState({dravilo: 'guard'}, '');
  });
  window.addEventListener('keydown', function (e) {
    if (!M || stopped || dialogOpen() || e.target === entry) return;
    if (e.key === 'Escape') { e.preventDefault(); back(); return; }
    if (e.key === 'Backspace') { e.preventDefault(); M.ccall('dravilo_text', null, ['string', 'number'], ['', 1]); }
    else if (e.key.length === 1 && !e.ctrlKey && !e.metaKey) M.ccall('dravilo_text', null, ['string', 'number'], [e.key, 0]);
    else return;
    page.kick();
  });

  // Another tab of the site wrote the learner's store: the app reads it again on its next screen.
  window.addEventListener('storage', function (e) {
    if (M && (e.key === null || e.key.indexOf('Dravilo:') === 0))
      M.ccall('dravilo_store_changed', null, ['string'], [e.key || '']);
  });
  window.addEventListener('resize', function () { if (M) { M._dravilo_invalidate(); page.kick(); } });
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) {
      if (page.ctx && page.ctx.state === 'running') page.ctx.suspend();
    } else {
      if (page.ctx && page.unlocked) page.ctx.resume();
      holdAwake();
      if (M) { M._dravilo_invalidate(); page.kick(); }
    }
  });

  // ------------------------------------------------------------ services

  var dialogBox = document.getElementById('dialog');
  function dialogOpen() { return dialogBox.style.display === 'flex'; }
  function showDialog(id, title, message, buttons, dark) {
    if (!id) { dialogBox.style.display = 'none'; return; }
    dialogBox.classList.toggle('dark', dark);
    dialogBox.querySelector('h2').textContent = title;
    dialogBox.querySelector('p').textContent = message;
    var row = dialogBox.querySelector('.buttons');
    row.textContent = '';
    buttons.forEach(function (b) {
      var el = document.createElement('button');
      el.textContent = b;
      el.addEventListener('click', function (e) { e.stopPropagation(); answer(id, b); });
      row.appendChild(el);
    });
    dialogBox.onclick = function (e) { if (e.target === dialogBox) answer(id, ''); };
    dialogBox.style.display = 'flex';
  }
  function answer(id, text) {
    unlock();
    M.ccall('dravilo_dialog_answer', 'number', ['number', 'string'], [id, text]);
    page.kick();
  }

  function notify(title, message) {
    if (window.Notification && Notification.permission === 'granted') {
      try { new Notification(title, {body: message, icon: 'icons/icon-192.png'}); return; } catch (e) {}
    }
    var n = document.getElementById('notice');
    n.textContent = title + (message ? ': ' + message : '');
    n.style.display = 'block';
    setTimeout(function () { n.style.display = 'none'; }, 8000);
  }

  function share(subject, message, picture) {
    var text = subject && message ? subject + '\n' + message : subject || message;
    var record = {subject: subject, message: message, how: ''};
    page.shares.push(record);
    var go = function (blob) {
      var file = blob && window.File ? new File([blob], 'dravilo.png', {type: 'image/png'}) : null;
      var data = {title: subject, text: message};
      if (file) data.files = [file];
      if (navigator.share && navigator.canShare && navigator.canShare(data)) {
        record.how = 'share';
        navigator.share(data).catch(function () {});
        return;
      }
      // No Web Share with files here: the picture downloads and the text is copied.
      record.how = 'download';
      if (blob) {
        var a = document.createElement('a');
        a.href = URL.createObjectURL(blob);
        a.download = 'dravilo.png';
        document.body.appendChild(a);
        a.click();
        setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
      }
      if (text && navigator.clipboard) navigator.clipboard.writeText(text).catch(function () {});
    };
    if (picture) picture.toBlob(go, 'image/png');
    else go(null);
  }

  function holdAwake() {
    if (!navigator.wakeLock) return;
    if (wantAwake && !wakeLock && !document.hidden) {
      navigator.wakeLock.request('screen').then(function (l) {
        wakeLock = l;
        l.addEventListener('release', function () { wakeLock = null; });
      }).catch(function () {});
    } else if (!wantAwake && wakeLock) {
      wakeLock.release().catch(function () {});
      wakeLock = null;
    }
  }

  function exited() {
    stopped = true;
    clearTimeout(timer);
    if (page.ctx) page.ctx.suspend();
    page.exitedAt = performance.now();
    // An installed app's window closes; a tab is left on a blank page that starts again on a tap.
    window.close();
    var f = document.getElementById('failed');
    f.textContent = '';
    f.style.display = 'flex';
    f.onclick = function () { window.location.reload(); };
    var ctx = canvas.getContext('2d');
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, canvas.width, canvas.height);
  }

  // ------------------------------------------------------------ the driver in the page

  function sleep(ms) { return new Promise(function (res) { setTimeout(res, ms); }); }
  function command(line) {
    var a = M.ccall('dravilo_command', 'string', ['string'], [line]);
    page.kick();
    return a;
  }
  // Runs a script of the driver language in real time; resolves to the answers, one JSON
  // object a line, as `dravilo --headless --script` prints them.
  async function script(text) {
    if (!M) throw new Error('the app has not started');
    await page.later;
    var out = [];
    var lines = String(text).split('\n');
    for (var i = 0; i < lines.length; i++) {
      var a = command(lines[i]);
      if (!a) continue;
      if (a.indexOf('{"wait":') === 0) { await sleep(JSON.parse(a).wait); continue; }
      if (a.indexOf('{"drag":') === 0) {
        var d = JSON.parse(a).drag;
        command('down ' + d[0] + ' ' + d[1]);
        for (var k = 1; k <= 10; k++) {
          await sleep(d[4] / 10);
          command('move ' + (d[0] + (d[2] - d[0]) * k / 10) + ' ' + (d[1] + (d[3] - d[1]) * k / 10));
        }
        command('up ' + d[2] + ' ' + d[3]);
        continue;
      }
      out.push(a);
    }
    return out.length ? out.join('\n') + '\n' : '';
  }
  window.dravilo = {script: script, files: page.files};

  // ------------------------------------------------------------ loading

  function fail(why) {
    var f = document.getElementById('failed');
    f.textContent = 'Dravilo: ' + why;
    f.style.display = 'flex';
    document.getElementById('loading').style.display = 'none';
    console.error('dravilo: ' + why);
  }

  // Packed copies (gzip) are fetched where the browser can unpack them, and unpacked as they
  // arrive; the WebAssembly is compiled as it arrives too.
  var unpack = typeof DecompressionStream === 'function';
  var bars = document.getElementById('loading');
  // One promise a file, of its bytes (of a compiled module for the WebAssembly). The files
  // that `wait` names are read once it resolves (their bytes may be on their way already).
  function fetchEach(list, onBar, wait) {
    var total = list.reduce(function (n, f) { return n + ((unpack && f.gz ? f.gzSize : f.size) || 0); }, 0) || 1, got = 0;
    return list.map(async function (f) {
      var packed = unpack && f.gz, url = packed ? f.gz : f.path;
      if (wait && wait.files.indexOf(f.path) >= 0) await wait.until;
      var r = await fetch(url);
      if (!r.ok) throw new Error('cannot load ' + url + ' (' + r.status + ')');
      // Counted for the progress bar as the bytes come in (a stream of the page's own, which
      // the browser cannot pass on without the page).
      var body = !onBar ? r.body : r.body.pipeThrough(new TransformStream({
        transform: function (chunk, out) {
          got += chunk.byteLength;
          onBar(got / total);
          out.enqueue(chunk);
        },
      }));
      if (packed) body = body.pipeThrough(new DecompressionStream('gzip'));
      try {
        if (/\.wasm$/.test(f.path)) {
          var wasm = new Response(body, {headers: {'Content-Type': 'application/wasm'}});
          return await (WebAssembly.compileStreaming ? WebAssembly.compileStreaming(wasm)
                                                     : WebAssembly.compile(await wasm.arrayBuffer()));
        }
        return new Uint8Array(await new Response(body).arrayBuffer());
      } catch (e) {
        throw new Error('cannot ' + (packed ? 'unpack ' : 'read ') + url + ': ' + e);
      }
    });
  }
  function fetchAll(list, onBar) { return Promise.all(fetchEach(list, onBar)); }
  function showProgress(part) {
    bar.style.width = Math.min(100, 100 * part).toFixed(1) + '%';
    bars.setAttribute('aria-valuenow', Math.round(100 * part));
  }
  // A pack file into the app's file system, where the app reads it as it reads any pack.
  function putFile(path, bytes) {
    var abs = '/' + path;
    M.FS.mkdirTree(abs.substring(0, abs.lastIndexOf('/')));
    M.FS.writeFile(abs, bytes);
  }

  // ------------------------------------------------------------ the first frame, replayed
  // The site recorded the start screen's first frame as a learner with nothing stored sees it,
  // and put it into the page with the fonts cut down to its letters. It is painted as soon as
  // the page is read, and the app's own first frame paints over it. It is replayed for a
  // learner with nothing stored, and for one whose last start showed the same frame as the
  // recording (kept under a key of the page's own).
  var frame = null;
  var FRAME_KEY = 'dravilo-page:first-frame';
  function mayReplay(id) {
    try {
      if (localStorage.getItem(FRAME_KEY) === id) return true;
      for (var i = 0; i < localStorage.length; i++)
        if (String(localStorage.key(i)).indexOf('Dravilo:') === 0) return false;
    } catch (e) {}
    return true;
  }
  var FIRST_FACES = 'dravilo-first-';
  function replay() {
    if (page.appFrameAt || stopped || !canvas.clientWidth) return;
    window.draviloPaint.useFaces(FIRST_FACES);
    window.draviloPaint.replay(frame.calls);
    page.replayedAt = page.firstFrameAt = performance.now();
    document.getElementById('loading').style.display = 'none';
  }
  // The app's own first frame against the recording: the answer is kept for the next start.
  function compareFrame() {
    var P = window.draviloPaint;
    if (!frame || !P.calls) return;
    page.frameMatches = JSON.stringify(P.calls) === JSON.stringify(frame.calls);
    P.calls = null;
    try {
      if (page.frameMatches) localStorage.setItem(FRAME_KEY, frame.id);
      else localStorage.removeItem(FRAME_KEY);
    } catch (e) {}
  }

  var pageRead = new Promise(function (done) {
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', done);
    else done();
  });

  async function start() {
    page.timing.navigationStart = performance.timeOrigin;
    // The site writes the list of first files into the page; load.json is the same list for a
    // page without it.
    var inline = document.getElementById('load');
    var load = inline ? JSON.parse(inline.textContent) : await (await fetch('load.json')).json();
    page.timing.loadJson = performance.now();
    var frameText = document.getElementById('frame');
    frame = frameText ? JSON.parse(frameText.textContent) : null;
    var replaying = frame && mayReplay(frame.id);
    // Without the start screen painted from the recording, the first frame is the app's, and
    // the fonts are the first of it: the WebAssembly is compiled once they are in, since its
    // compiling would hold them up. With it, there is no progress bar to show either.
    var fontsIn = function () {};
    var wait = replaying ? null : {files: ['dravilo.wasm'], until: new Promise(function (done) { fontsIn = done; })};
    var files = fetchEach(load.first, replaying ? null : showProgress, wait);
    var paths = load.first.map(function (f) { return f.path; });
    // The pack's fonts, as the canvas draws them, each as soon as it is in.
    var fonts = Promise.all(Object.keys(load.fonts).map(async function (role) {
      var face = new FontFace('dravilo-' + role, await files[paths.indexOf(load.fonts[role])]);
      document.fonts.add(face);
      return face.load();
    })).then(function () { page.timing.fonts = performance.now(); }).finally(fontsIn);
    // The start screen is painted from the site's recording of it, with the fonts cut down to
    // its letters that the page holds, at once (the browser shows it with its next frame).
    var replayed = Promise.resolve();
    if (replaying) {
      window.draviloPaint.canvas();
      replayed = Promise.all(Object.keys(frame.fonts).map(function (role) {
        var text = atob(frame.fonts[role]), bytes = new Uint8Array(text.length);
        for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
        var face = new FontFace(FIRST_FACES + role, bytes);
        document.fonts.add(face);
        return face.load();
      })).then(replay, function (e) { console.warn('dravilo: no first frame: ' + e); });
    }
    var data = await Promise.all(files);
    page.timing.fetched = performance.now();
    var byPath = {};
    load.first.forEach(function (f, i) { byPath[f.path] = data[i]; });
    await replayed;
    await fonts;
    // The glue is a deferred script: it has run once the page is read.
    await pageRead;
    if (typeof window.createDravilo !== 'function') throw new Error('the app would not load');
    var wasm = byPath['dravilo.wasm'];
    M = await window.createDravilo({
      instantiateWasm: function (imports, done) {
        WebAssembly.instantiate(wasm, imports).then(function (inst) { done(inst, wasm); },
                                                    function (e) { fail('the app would not start: ' + e); });
        return {};
      },
    });
    page.module = M;
    page.timing.module = performance.now();
    // The scene goes into the app's file system; fonts are the page's, sounds come later.
    load.first.forEach(function (f) {
      if (f.path.indexOf('pack/') === 0 && !/\.(ttf|otf)$/.test(f.path)) putFile(f.path, byPath[f.path]);
    });
    page.timing.fs = performance.now();
    var ok = M.ccall('dravilo_start', 'number', ['string', 'string'], ['/pack', 'pack/']);
    if (!ok) throw new Error('the pack could not be read');
    page.startedAt = performance.now();
    // The app draws with the pack's fonts.
    window.draviloPaint.useFaces('dravilo-');
    if (frame) window.draviloPaint.calls = [];
    early.forEach(function (p) { M._dravilo_pointer(p[0], p[1], p[2], p[3], p[4]); });
    early = [];
    page.kick();
    // What no screen shows at the start (the other-apps list and its logos, on the last page)
    // comes behind the first frame; a script waits for it.
    var later = load.later || [];
    page.later = fetchAll(later).then(function (files) {
      later.forEach(function (f, i) { putFile(f.path, files[i]); });
    }, function (e) { console.warn('dravilo: ' + e.message); });
  }

  // The offline copy is made behind the first frame: its first fetches would compete with
  // the page's own.
  function keepOffline() {
    if ('serviceWorker' in navigator && location.protocol !== 'file:')
      navigator.serviceWorker.register('sw.js').catch(function (e) { console.debug('dravilo: no offline copy: ' + e); });
  }
  start().then(function () { return page.later; }).then(keepOffline, function (e) {
    fail(e && e.message ? e.message : String(e));
    keepOffline();
  });
})();
