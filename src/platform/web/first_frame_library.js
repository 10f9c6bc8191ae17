// The page's half of the web backend for the build's recording of the first frame (run under
// node): the calls the app makes to paint its first frame on the page's canvas are kept, as
// the page's painter keeps them (site/paint.js); nothing else is there. A first frame that
// needs what the page has only once the app runs (a picture, a measured text) is not kept.
var FirstFrameLibrary = {
  $FF: {calls: null, done: false, why: ''},
  $FF__postset: 'Module["firstFrame"] = function () { return FF.done && !FF.why ? FF.calls : null; };' +
                'Module["firstFrameWhyNot"] = function () { return FF.why || (FF.done ? "" : "nothing was painted"); };',

  dravilo_js_begin: function(target, stageW, stageH, color, w, h) {
    if (FF.done || target === 1) return;
    if (target === 0) FF.calls = [['b', stageW, stageH, color >>> 0]];
    else if (FF.calls) FF.done = true;
  },
  dravilo_js_shape: function(op, x, y, w, h, radius, fill, stroke, sw, alpha) {
    if (FF.calls && !FF.done) FF.calls.push(['s', op, x, y, w, h, radius, fill >>> 0, stroke >>> 0, sw, alpha]);
  },
  dravilo_js_text: function(textPtr, font, size, align, bold, caret, color, x, y, w, h, alpha) {
    if (FF.calls && !FF.done)
      FF.calls.push(['t', UTF8ToString(textPtr), font, size, align, bold, caret, color >>> 0, x, y, w, h, alpha]);
  },
  dravilo_js_image: function(filePtr, rgba, iw, ih, key, x, y, w, h, alpha) {
    if (FF.calls && !FF.done) FF.why = FF.why || 'the first frame shows a picture';
  },
  dravilo_js_clip: function(push, x, y, w, h) {
    if (FF.calls && !FF.done) FF.calls.push(['c', push, x, y, w, h]);
  },
  dravilo_js_read: function(out, w, h) {},
  dravilo_js_png: function(rgba, w, h, pathPtr) { return 0; },
  dravilo_js_measure: function(textPtr, font, size, bold) {
    if (!FF.done) FF.why = FF.why || 'the first frame measures a text';
    return 0;
  },
  dravilo_js_audio_buffer: function(id, samples, frames, channels, rate) {},
  dravilo_js_audio_free: function(id) {},
  dravilo_js_audio_now: function() { return -1; },
  dravilo_js_audio_play: function(chan, id, offset, when, stream, namePtr) { return -1; },
  dravilo_js_audio_stop: function(chan, when) {},
  dravilo_js_fetch_sound: function(namePtr, urlPtr) {},
  // A learner who has nothing stored yet.
  dravilo_js_store_get: function(keyPtr) { return 0; },
  dravilo_js_store_set: function(keyPtr, valuePtr) { return 1; },
  dravilo_js_dialog: function(id, titlePtr, messagePtr, buttonsPtr, dark) {},
  dravilo_js_notify: function(titlePtr, messagePtr) {},
  dravilo_js_share: function(subjectPtr, messagePtr, rgba, w, h) { return 0; },
  dravilo_js_open: function(urlPtr) { return 0; },
  dravilo_js_mail: function(urlPtr) { return 0; },
  dravilo_js_keep_awake: function(on) {},
  dravilo_js_log: function(linePtr) {},
  dravilo_js_exit: function() {},
  dravilo_js_capture_start: function() {},
  dravilo_js_capture_stop: function(maxMs) { return 0; },
  dravilo_js_capture_rate: function() { return 0; },
  dravilo_js_capture_take: function(out, n) {},
};

autoAddDeps(FirstFrameLibrary, '$FF');
mergeInto(LibraryManager.library, FirstFrameLibrary);
