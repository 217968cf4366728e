#!/usr/bin/env node
// The browser test of the web build: Debian's chromium, headless with software WebGL, loads the page
// as a phone would show it, waits for the main menu, taps to play, presses the blue colour button
// through real touch events, takes a screenshot and checks that it shows the level, and reads the
// game's log lines from the console. Talks to chromium over its DevTools pipe (no other package).
//
//   node tools/web/browser_test.js [--bench [--levels LIST] [--seconds S] [--parts]] [--screenshots DIR] BUILD_DIR
//
// --bench instead plays levels with the demo player (the page's ?bench) and prints their frame
// times: a `name=value` line a figure, level by level, and a summary. --levels LIST picks them
// (numbers from 1, ranges, scene names, `all` for every level and bonus level of the build; by
// default a sample across the worlds), --seconds S the play on each (default 4), --parts times
// every other frame part by part (those frames then wait for the GPU and are left out of the rest).
// --screenshots DIR keeps the main menu and level pictures there (docs/ uses them).
// Exit 0 when every check passes, 1 when one fails, 77 when there is no web build or no chromium.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawn, execFileSync } = require('child_process');
const { serve } = require('./serve');

const args = process.argv.slice(2);
const bench = args.includes('--bench');
const valued = ['--screenshots', '--levels', '--seconds'];
const valueOf = (flag) => { const i = args.indexOf(flag); return i >= 0 ? args[i + 1] : null; };
const shotsDir = valueOf('--screenshots');
const buildDir = args.filter((a, i) => !a.startsWith('--') && !valued.includes(args[i - 1])).pop() || 'build/web';

// The levels the benchmark plays by default: the tutorials, then a few of each world of ten, the
// busiest board (level 20) and a bonus level.
const sampleLevels = '1,2,3,7,12,17,20,24,29,33,36,42,47,52,57,63,bonus_01';
const benchSeconds = Number(valueOf('--seconds') || 4);

// `all`: every level and bonus level the build lists, in order.
function benchLevels() {
  const asked = valueOf('--levels') || sampleLevels;
  if (asked !== 'all') return asked;
  const build = JSON.parse(fs.readFileSync(path.join(__dirname, '..', '..', 'assets', 'build.json'), 'utf8'));
  const levels = build.scenes.filter((s) => /^scenes\/level_\d+$/.test(s)).length;
  const bonus = build.scenes.filter((s) => /^scenes\/bonus_\d+$/.test(s)).map((s) => s.slice('scenes/'.length));
  return ['1-' + levels].concat(bonus).join(',');
}

// A phone in portrait: 412 x 892 CSS pixels at 2.625 device pixels each (a 1080-wide screen).
const phone = { width: 412, height: 892, deviceScaleFactor: Number(process.env.MW_WEB_DPR || 2.625), mobile: true };
const limits = { pageBytes: 12 * 1024 * 1024, firstFrameMs: 3000 };

function skip(why) {
  console.log('browser test: skipped: ' + why);
  process.exit(77);
}
function fail(why) {
  console.error('browser test: FAILED: ' + why);
  process.exitCode = 1;
  throw new Error(why);
}

// Chromium's DevTools protocol over --remote-debugging-pipe: JSON messages ended by a NUL byte.
class Browser {
  constructor() {
    this.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'marbleway-chromium-'));
    const flags = ['--headless', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                   '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
                   '--disable-component-update', '--disable-sync', '--disable-extensions',
                   '--autoplay-policy=no-user-gesture-required', '--remote-debugging-pipe',
                   '--user-data-dir=' + this.profile, '--window-size=' + phone.width + ',' + phone.height];
    if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
    this.proc = spawn('chromium', flags.concat(['about:blank']), { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    this.proc.stderr.on('data', () => {});
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    let buffer = Buffer.alloc(0);
    this.proc.stdio[4].on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
        buffer = buffer.subarray(end + 1);
        if (message.id && this.pending.has(message.id)) {
          const { resolve, reject } = this.pending.get(message.id);
          this.pending.delete(message.id);
          if (message.error) reject(new Error(message.error.message)); else resolve(message.result);
        } else if (message.method) {
          for (const listener of this.listeners) listener(message);
        }
      }
    });
  }
  send(method, params = {}, sessionId) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.proc.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }
  // Asks chromium to quit and waits for it (killing it after 5 s), so its profile can go.
  async close() {
    const exited = new Promise((resolve) => {
      if (this.proc.exitCode !== null || this.proc.signalCode !== null) return resolve();
      this.proc.once('exit', resolve);
      setTimeout(() => { try { this.proc.kill('SIGKILL'); } catch (e) { /* gone */ } resolve(); }, 5000);
    });
    this.send('Browser.close').catch(() => {});
    await exited;
    // Chromium may still be writing its profile as it goes; a leftover temporary folder fails nothing.
    try {
      fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (e) {
      console.log('browser test: could not remove ' + this.profile + ': ' + e.message);
    }
  }
}

// PNG screenshots decoded just enough to look at their colours (8-bit RGB or RGBA, no interlace).
function decodePng(buffer) {
  let pos = 8, width = 0, height = 0, channels = 4;
  const idat = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos);
    const type = buffer.toString('ascii', pos + 4, pos + 8);
    const data = buffer.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[data[9]];
      if (data[8] !== 8 || !channels || data[12] !== 0) throw new Error('unexpected PNG format');
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? line[x - channels] : 0, b = prev[x], c = x >= channels ? prev[x - channels] : 0;
      let p = 0;
      if (filter === 1) p = a; else if (filter === 2) p = b; else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[x] = (line[x] + p) & 255;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 3; ++k) out[(y * width + x) * 4 + k] = line[x * channels + k];
      out[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { width, height, pixels: out };
}

// The marbles' and buttons' two colours, by hue, whatever the light on them.
const isBlue = (r, g, b) => b > 120 && b > r + 70 && b > g + 25;
const isYellow = (r, g, b) => r > 170 && g > 130 && b < 110 && r - b > 90;

function survey(image, fromY = 0) {
  let lit = 0, white = 0, blue = 0, yellow = 0, bx = 0, by = 0;
  const { width, height, pixels } = image;
  for (let y = Math.floor(fromY * height); y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = (y * width + x) * 4, r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
      if (r + g + b > 90) ++lit;
      if (r > 235 && g > 235 && b > 235) ++white;
      if (isBlue(r, g, b)) { ++blue; bx += x; by += y; }
      if (isYellow(r, g, b)) ++yellow;
    }
  }
  const area = width * height * (1 - fromY);
  return { lit: lit / area, white: white / area, blue, yellow, blueAt: blue ? { x: bx / blue, y: by / blue } : null };
}

// The biggest patch of blue in the lower part of the screen: the blue colour button.
function blueButton(image) {
  const { width, height, pixels } = image;
  const cell = 24, cols = Math.ceil(width / cell), rows = Math.ceil(height / cell);
  const counts = new Array(cols * rows).fill(0);
  for (let y = Math.floor(height * 0.8); y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const i = (y * width + x) * 4;
      if (isBlue(pixels[i], pixels[i + 1], pixels[i + 2])) ++counts[Math.floor(y / cell) * cols + Math.floor(x / cell)];
    }
  let best = -1;
  counts.forEach((n, i) => { if (n > cell * cell * 0.6 && (best < 0 || n > counts[best])) best = i; });
  if (best < 0) return null;
  // Grow from the best cell over its full neighbours, and aim at the middle of what was found.
  const seen = new Set([best]), queue = [best];
  let sx = 0, sy = 0;
  while (queue.length) {
    const i = queue.pop(), cx = i % cols, cy = Math.floor(i / cols);
    sx += cx; sy += cy;
    for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
      const nx = cx + dx, ny = cy + dy, j = ny * cols + nx;
      if (nx >= 0 && nx < cols && ny >= 0 && ny < rows && !seen.has(j) && counts[j] > cell * cell * 0.4) {
        seen.add(j); queue.push(j);
      }
    }
  }
  return { x: (sx / seen.size + 0.5) * cell, y: (sy / seen.size + 0.5) * cell };
}

// LEVEL_ID as the page's IndexedDB holds it (IDBFS: one record per file of the mount), or -1.
async function storedLevel(page) {
  const expression = `new Promise((resolve) => {
    const open = indexedDB.open('/persistent');
    open.onerror = () => resolve(-1);
    open.onsuccess = () => {
      try {
        const get = open.result.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA')
          .get('/persistent/marbleway/prefs.json');
        get.onerror = () => resolve(-1);
        get.onsuccess = () => {
          if (!get.result || !get.result.contents) return resolve(-1);
          const prefs = JSON.parse(new TextDecoder().decode(get.result.contents));
          const level = prefs.values && prefs.values.LEVEL_ID;
          resolve(level && typeof level.i === 'number' ? level.i : -1);
        };
      } catch (e) { resolve(-1); }
    };
  })`;
  const { result } = await page('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
  return result.value;
}

async function main() {
  const html = path.join(buildDir, 'marbleway.html');
  if (!fs.existsSync(html)) skip('no web build in ' + buildDir + ' (run tools/web.sh --build)');
  try { execFileSync('sh', ['-c', 'command -v chromium'], { stdio: 'ignore' }); } catch (e) { skip('no chromium'); }

  const pageFiles = ['marbleway.wasm', 'marbleway.data', 'marbleway.js', 'marbleway.html'];
  const rawBytes = pageFiles.reduce((sum, f) => sum + fs.statSync(path.join(buildDir, f)).size, 0);
  // What the browser downloads, counted as the server sends it (compressed where it may be).
  const sentBytes = new Map();
  const server = await serve(buildDir, 0, (name, bytes) => { if (!sentBytes.has(name)) sentBytes.set(name, bytes); });
  const levels = bench ? benchLevels() : '';
  if (bench && !(benchSeconds > 0 && benchSeconds <= 600)) skip('--seconds expects 0 to 600');
  const query = bench ? '?bench&levels=' + encodeURIComponent(levels) + '&seconds=' + benchSeconds +
                        (args.includes('--parts') ? '&parts' : '') : '';
  const url = 'http://127.0.0.1:' + server.address().port + '/marbleway.html' + query;
  const browser = new Browser();
  const log = [];
  const waiters = [];
  const errors = [];
  browser.listeners.push((m) => {
    if (m.method === 'Runtime.consoleAPICalled') {
      const text = m.params.args.map((a) => a.value !== undefined ? String(a.value) : a.description || '').join(' ');
      log.push(text);
      if (process.env.MW_WEB_TEST_VERBOSE) console.log('  page: ' + text);
      for (const w of waiters.slice()) if (w.pattern.test(text)) { waiters.splice(waiters.indexOf(w), 1); w.resolve(text); }
    } else if (m.method === 'Runtime.exceptionThrown') {
      errors.push(m.params.exceptionDetails.exception ? m.params.exceptionDetails.exception.description : m.params.exceptionDetails.text);
    }
  });
  const waitFor = (pattern, ms, what) => {
    const seen = log.find((t) => pattern.test(t));
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const w = { pattern, resolve };
      waiters.push(w);
      setTimeout(() => {
        if (waiters.includes(w)) {
          waiters.splice(waiters.indexOf(w), 1);
          reject(new Error('no "' + what + '" within ' + ms / 1000 + ' s' + (errors.length ? ' (page error: ' + errors[0] + ')' : '')));
        }
      }, ms);
    });
  };
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

  try {
    const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    const page = (method, params) => browser.send(method, params, sessionId);
    await page('Runtime.enable');
    await page('Page.enable');
    await page('Emulation.setDeviceMetricsOverride', phone);
    await page('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    const shot = async (name) => {
      const { data } = await page('Page.captureScreenshot', { format: 'png' });
      const png = Buffer.from(data, 'base64');
      if (shotsDir) fs.writeFileSync(path.join(shotsDir, name), png);
      return decodePng(png);
    };
    const tap = async (x, y) => {
      const point = [{ x, y, radiusX: 4, radiusY: 4, force: 1, id: 1 }];
      await page('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
      await sleep(80);
      await page('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    };

    await page('Page.navigate', { url });
    const first = await waitFor(/Application : first frame/, 30000, 'first frame');
    const firstMs = (await page('Runtime.evaluate', { expression: 'Module.mwFirstFrameMs', returnByValue: true })).result.value;
    console.log('browser test: first frame ' + Math.round(firstMs) + ' ms after load (' + first + ')');
    const pageBytes = pageFiles.reduce((sum, f) => sum + (sentBytes.get(f) || 0), 0);
    console.log('browser test: the page downloads ' + (pageBytes / 1048576).toFixed(2) + ' MB (' +
                (rawBytes / 1048576).toFixed(2) + ' MB uncompressed)');
    if (pageFiles.some((f) => !sentBytes.has(f))) fail('the page did not load all of ' + pageFiles.join(', '));
    if (pageBytes > limits.pageBytes) fail('the page downloads more than 12 MB');

    if (bench) {
      // Speed is the benchmark's to judge, on a machine left to it; the test only reports it.
      console.log('Bench : first frame ' + Math.round(firstMs) + ' ms after load (target ' + limits.firstFrameMs + ' ms): ' +
                  (firstMs <= limits.firstFrameMs ? 'within' : 'OVER'));
      const canvas = (await page('Runtime.evaluate', { expression:
        'Module.canvas.width + " x " + Module.canvas.height + " pixels drawn, device pixel ratio " + devicePixelRatio',
        returnByValue: true })).result.value;
      console.log('Bench : canvas ' + canvas);
      // Each level: the load and its first half second, the menu's pause, then the play.
      const stops = levels.split(',').reduce((n, item) => {
        const range = item.match(/^(\d+)-(\d+)$/);
        return n + (range ? Number(range[2]) - Number(range[1]) + 1 : 1);
      }, 0);
      const budgetMs = stops * (benchSeconds + 6) * 1000 + 30000;
      console.log('browser test: benchmark, ' + stops + ' levels (' + levels + '), ' + benchSeconds + ' s of play each');
      // The page's main thread: how much of the time it is busy, and with what.
      await page('Performance.enable', {});
      const metrics = async () => Object.fromEntries((await page('Performance.getMetrics', {})).metrics.map((m) => [m.name, m.value]));
      const before = await metrics();
      const started = Date.now();
      await waitFor(/AutoPlayer : the \d+ levels of the list are played/, budgetMs, 'the levels of the list played');
      const seconds = (Date.now() - started) / 1000;
      await page('Runtime.evaluate', { expression: 'Module._mw_bench_report()' });
      await sleep(200);
      const after = await metrics();
      const share = (name) => (100 * (after[name] - before[name]) / seconds).toFixed(1) + ' %';
      console.log('Bench : main thread busy ' + share('TaskDuration') + ' of the time: script ' + share('ScriptDuration') +
                  ', style ' + share('RecalcStyleDuration') + ', layout ' + share('LayoutDuration'));
      for (const line of log) if (/Bench :|AutoPlayer : .*(no progress|no leveling)|Engine : no scene/.test(line)) console.log(line);
      report(log, firstMs, pageBytes);
      return;
    }

    await waitFor(/Level \d+ Ready/, 30000, 'Level N Ready (the main menu)');
    await sleep(4000);  // the menu's camera intro and the entry's minimum time before a tap counts
    const menu = survey(await shot('screenshot_web_main_menu.png'));
    if (menu.lit < 0.5) fail('the main menu is mostly black');

    // Tap to play on the menu's play label, as a player would.
    await tap(phone.width / 2, phone.height * 0.86);
    await waitFor(/Level Started/, 10000, 'Level Started after the tap to play');
    // The camera intro slides the button board in: wait for the blue button to show.
    let picture = null, button = null;
    for (let tries = 0; tries < 20 && !button; ++tries) {
      await sleep(500);
      picture = await shot('screenshot_web_level.png');
      button = blueButton(picture);
    }
    const seen = survey(picture);
    console.log('browser test: level picture: ' + Math.round(seen.lit * 100) + '% lit, ' + Math.round(seen.white * 100) +
                '% board white, ' + seen.blue + ' blue pixels');
    if (seen.lit < 0.5) fail('the level is mostly black');
    // The first level's board: its white panel and its blue marbles.
    if (seen.white < 0.2 || seen.blue < 2000) fail('the board\'s white and blue are not on screen');
    if (!button) fail('no blue colour button in the lower part of the screen');

    // The first level is won by one blue marble: the press must reach the button through touch.
    await tap(button.x / phone.deviceScaleFactor, button.y / phone.deviceScaleFactor);
    await waitFor(/Level_Passed/, 20000, 'Level_Passed after the blue press');
    const after = survey(await shot('screenshot_web_won.png'));
    if (after.lit < 0.5) fail('the screen after the win is mostly black');
    if (errors.length) fail('the page threw: ' + errors[0]);

    // A hidden page pauses the game (and saves), a shown one resumes it.
    const setHidden = (hidden) => page('Runtime.evaluate', { expression:
      `Object.defineProperty(document, 'hidden', { value: ${hidden}, configurable: true });
       document.dispatchEvent(new Event('visibilitychange'));` });
    await setHidden(true);
    await waitFor(/Application : paused in the background/, 5000, 'paused in the background when hidden');
    await setHidden(false);
    await waitFor(/Application : resumed/, 5000, 'resumed when shown');

    // The win is saved: it reaches the browser's IndexedDB, and after a reload the game starts on
    // the next level. How soon it is saved depends on the frame rate, so the store itself is asked.
    let stored = -1;
    for (let tries = 0; tries < 60 && stored < 1; ++tries) {
      await sleep(500);
      stored = await storedLevel(page);
    }
    if (stored < 1) fail('the won level never reached the browser\'s storage');
    log.length = 0;
    await page('Page.reload', {});
    const ready = await waitFor(/Level \d+ Ready/, 30000, 'Level N Ready after the reload');
    const level = Number(ready.match(/Level (\d+) Ready/)[1]);
    console.log('browser test: after the reload: ' + ready.replace(/^.*Level/, 'Level'));
    if (level < 1) fail('the won level was not kept across the reload');
    const gameLines = log.filter((t) => / : /.test(t)).length;
    console.log('browser test: ' + gameLines + ' game log lines read from the console; passed');
  } finally {
    await browser.close();
    server.close();
  }
}

// The benchmark's figures, a `name=value` line each: per level its steady frame interval (median,
// p95) and its load, then the summary. A level holds 60 frames a second when its median interval is
// within 5 % of a 60 Hz frame and its p95 within one and a half frames.
const fpsRule = { medianMs: 1000 / 60 * 1.05, p95Ms: 1000 / 60 * 1.5 };
function report(log, firstMs, pageBytes) {
  const pattern = /Bench : level scenes\/(\w+): steady (\d+) frames, interval median ([\d.]+) ms p95 ([\d.]+) ms .*; load (\d+) ms/;
  const levels = [];
  for (const line of log) {
    const m = line.match(pattern);
    if (!m || m[1] === 'entry') continue;
    levels.push({ name: m[1], frames: Number(m[2]), median: Number(m[3]), p95: Number(m[4]), load: Number(m[5]) });
  }
  const short = levels.filter((l) => l.frames < 10);
  levels.splice(0, levels.length, ...levels.filter((l) => l.frames >= 10));
  for (const l of short) console.log('browser test: ' + l.name + ' left out (' + l.frames + ' steady frames)');
  for (const l of levels) {
    l.at60 = l.median <= fpsRule.medianMs && l.p95 <= fpsRule.p95Ms;
    console.log('web_' + l.name + '_interval_median_ms=' + l.median.toFixed(2));
    console.log('web_' + l.name + '_interval_p95_ms=' + l.p95.toFixed(2));
    console.log('web_' + l.name + '_load_ms=' + l.load);
  }
  console.log('web_first_frame_ms=' + Math.round(firstMs));
  console.log('web_download_mb=' + (pageBytes / 1048576).toFixed(2));
  console.log('web_levels=' + levels.length);
  if (!levels.length) return;
  const worst = levels.reduce((a, b) => (b.median > a.median || (b.median === a.median && b.p95 > a.p95) ? b : a));
  const at60 = levels.filter((l) => l.at60);
  console.log('web_levels_at_60fps=' + at60.length);
  console.log('web_share_at_60fps=' + (at60.length / levels.length).toFixed(2));
  console.log('web_worst_level=' + worst.name);
  console.log('web_worst_interval_median_ms=' + worst.median.toFixed(2));
  console.log('web_worst_interval_p95_ms=' + worst.p95.toFixed(2));
  const slow = levels.filter((l) => !l.at60).map((l) => l.name + ' ' + l.median.toFixed(1) + '/' + l.p95.toFixed(1));
  console.log('browser test: ' + at60.length + ' of ' + levels.length + ' levels at 60 fps (median <= ' +
              fpsRule.medianMs.toFixed(1) + ' ms, p95 <= ' + fpsRule.p95Ms.toFixed(1) + ' ms)' +
              (slow.length ? '; below it (median/p95 ms): ' + slow.join(', ') : ''));
}

// Chromium's helper processes may hold the pipes open for a while: the result does not wait for them.
main().then(() => process.exit(process.exitCode || 0), (e) => {
  if (!process.exitCode) console.error('browser test: FAILED: ' + e.message);
  process.exit(1);
});
