#!/usr/bin/env node
// Records the app's first frame for the site: the calls the web backend makes to paint the
// start screen of a learner who has nothing stored yet, run under node.
//
//   node --no-experimental-fetch first_frame.js MODULE PACK_DIR OUT_JSON
//
// MODULE is the recording build of the app (first_frame.js of the em++ tree), PACK_DIR the
// built content pack. OUT_JSON gets {"calls": [...]} in the page painter's terms, or
// {"none": why} when the first frame cannot be replayed without the app.
'use strict';
const fs = require('fs');
const path = require('path');

const [modulePath, packDir, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: first_frame.js MODULE PACK_DIR OUT_JSON');
  process.exit(2);
}
require(path.resolve(modulePath))().then((M) => {
  if (!M.ccall('dravilo_start', 'number', ['string', 'string'], [path.resolve(packDir), 'pack/'])) {
    console.error('first_frame: the app would not start on ' + packDir);
    process.exit(1);
  }
  M._dravilo_step();
  const calls = M.firstFrame();
  fs.writeFileSync(out, JSON.stringify(calls ? {calls} : {none: M.firstFrameWhyNot()}));
  console.log('first_frame: ' + (calls ? calls.length + ' calls' : 'none: ' + M.firstFrameWhyNot()));
}, (e) => {
  console.error('first_frame: ' + e);
  process.exit(1);
});
