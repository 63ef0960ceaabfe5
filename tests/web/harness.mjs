// Drives the web page in headless Chromium as a phone would: real touches
// through the DevTools protocol, bounded waits that name what they wait for,
// a numbered screenshot for each step.
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { inflateSync } from 'node:zlib';

export const PHONE = { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true };
// How long a screen change takes to settle: its cross-fade and the
// interstitial that may come with it.
const SETTLE_MS = 500;

// --disable-audio-output: the AudioContext runs on Chromium's fake output
// device, in real time, whether or not the machine has a sound card or a
// sound server (headless Chromium falls back to it anyway when opening the
// real one fails; the flag makes that the rule). The autoplay policy is left
// as it is: the page's audio must start on a real touch.
export const CHROMIUM_ARGS = [
  '--disable-audio-output',
  '--disable-dev-shm-usage',
  '--no-first-run',
  '--no-default-browser-check',
];

export class Session {
  constructor({ url, shotsDir }) {
    this.url = url;
    this.shotsDir = shotsDir;
    this.step = 0;
    this.pageErrors = [];
    this.network = new Map();
  }

  async launch() {
    await mkdir(this.shotsDir, { recursive: true });
    this.profile = await mkdtemp(path.join(tmpdir(), 'fretline-web-profile-'));
    const args = [...CHROMIUM_ARGS];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    if (process.env.FRETLINE_WEB_CHROMIUM_ARGS) args.push(...process.env.FRETLINE_WEB_CHROMIUM_ARGS.split(/\s+/).filter(Boolean));
    this.browser = await puppeteer.launch({
      executablePath: process.env.FRETLINE_WEB_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      userDataDir: this.profile,
      args,
      protocolTimeout: 60_000,
    });
    this.page = await this.browser.newPage();
    await this.page.setViewport(PHONE);
    this.page.on('console', msg => {
      if (msg.type() === 'error' || msg.type() === 'warn') console.log(`page console ${msg.type()}: ${msg.text()}`);
    });
    this.page.on('pageerror', err => {
      const text = err && err.message ? err.message : String(err);
      console.log(`page error: ${text}`);
      this.pageErrors.push(text);
    });
    this.page.on('response', r => { if (r.status() >= 400) console.log(`page request: ${r.status()} ${r.url()}`); });
    this.page.on('requestfailed', rq => console.log(`page request failed: ${rq.url()} ${rq.failure()?.errorText}`));
    this.cdp = await this.page.createCDPSession();
    await this.cdp.send('Network.enable');
    this.cdp.on('Network.dataReceived', e => { this.entry(e.requestId).decoded += e.dataLength; });
    this.cdp.on('Network.loadingFinished', e => { this.entry(e.requestId).encoded = e.encodedDataLength; });
  }

  entry(id) {
    if (!this.network.has(id)) this.network.set(id, { encoded: 0, decoded: 0 });
    return this.network.get(id);
  }

  // Bytes over the wire and decoded since the last call.
  takeBytes() {
    let encoded = 0, decoded = 0;
    for (const e of this.network.values()) { encoded += e.encoded; decoded += e.decoded; }
    this.network.clear();
    return { encoded, decoded };
  }

  async close() {
    if (this.browser) await this.browser.close().catch(() => {});
    if (this.profile) await rm(this.profile, { recursive: true, force: true });
  }

  async shot(name) {
    this.step += 1;
    const file = path.join(this.shotsDir, `${String(this.step).padStart(2, '0')}-${name}.png`);
    await this.page.screenshot({ path: file });
    return file;
  }

  async failShot(what) {
    const name = 'failed-' + what.replace(/[^A-Za-z0-9]+/g, '-').replace(/^-|-$/g, '').slice(0, 60);
    try { return await this.shot(name); } catch { return null; }
  }

  // Polls fn in the page (a function of arg) until it returns a truthy value.
  async waitFor(what, fn, arg, timeoutMs = 10_000) {
    const deadline = Date.now() + timeoutMs;
    let last;
    for (;;) {
      try {
        last = await this.eval(fn, arg);
        if (last) return last;
      } catch (err) {
        last = err.message;
      }
      if (Date.now() >= deadline) break;
      await sleep(50);
    }
    const file = await this.failShot(what);
    throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what} (last: ${JSON.stringify(last)})${file ? `; screenshot ${file}` : ''}`);
  }

  // Runs fn(arg) in the page and returns its (awaited) value. Unlike
  // page.evaluate, which Puppeteer sends as a user gesture, this grants the
  // page no user activation: only the real touches do, as on a phone, so a
  // page that starts its audio without a touch's activation is caught.
  async eval(fn, arg) {
    const expression = `(${fn.toString()})(${arg === undefined ? '' : JSON.stringify(arg)})`;
    const r = await this.cdp.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true, userGesture: false });
    if (r.exceptionDetails) {
      const d = r.exceptionDetails;
      throw new Error(d.exception?.description || d.exception?.value || d.text);
    }
    return r.result.value;
  }

  active(p) { return this.eval(q => fretline.active(q), p); }
  rect(p) { return this.eval(q => fretline.rect(q), p); }

  waitActive(p, timeoutMs) { return this.waitFor(`${p} active`, q => fretline.active(q), p, timeoutMs); }
  waitInactive(p, timeoutMs) { return this.waitFor(`${p} inactive`, q => !fretline.active(q), p, timeoutMs); }

  // A real tap at the centre of the object's box.
  // The colour [r, g, b] on screen at CSS pixel (x, y): a one-pixel
  // screenshot, whose single PNG row needs no unfiltering.
  async pixelAt(x, y) {
    const png = Buffer.from((await this.cdp.send('Page.captureScreenshot', {
      format: 'png', clip: { x: Math.round(x), y: Math.round(y), width: 1, height: 1, scale: 1 },
    })).data, 'base64');
    const chunks = [];
    for (let at = 8; at < png.length;) {
      const length = png.readUInt32BE(at);
      const kind = png.toString('latin1', at + 4, at + 8);
      if (kind === 'IDAT') chunks.push(png.subarray(at + 8, at + 8 + length));
      at += 12 + length;
    }
    const row = inflateSync(Buffer.concat(chunks));
    return [row[1], row[2], row[3]];
  }

  async tapObject(p) {
    const r = await this.rect(p);
    if (!r) {
      const file = await this.failShot(`tap ${p}`);
      throw new Error(`cannot tap ${p}: it is missing or inactive${file ? `; screenshot ${file}` : ''}`);
    }
    await this.page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
  }

  // One finger dragged from (x0, y0) to (x1, y1) in `moves` steps over durationMs.
  async swipe(x0, y0, x1, y1, moves = 20, durationMs = 300) {
    const point = (x, y) => [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(x0, y0) });
    for (let i = 1; i <= moves; i++) {
      await sleep(durationMs / moves);
      const f = i / moves;
      await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(x0 + (x1 - x0) * f, y0 + (y1 - y0) * f) });
    }
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  // After each screen change: an interstitial over it is closed.
  async closeInterstitial() {
    if (await this.active('Ads/Interstitial')) {
      await this.shot('interstitial');
      await this.tapObject('Ads/Interstitial/Close');
      await this.waitInactive('Ads/Interstitial');
      await sleep(SETTLE_MS);
    }
  }

  // The screen at `p` is shown and its cross-fade over (the screen before
  // takes no taps meanwhile, and an interstitial comes with it), as the
  // e2e scripts wait after each change.
  async goTo(p, shotName) {
    await this.waitActive(p);
    await sleep(SETTLE_MS);
    await this.closeInterstitial();
    await this.shot(shotName);
  }

  // Waits for fretline.ready; returns the time from navigation start in ms.
  async ready(timeoutMs = 30_000) {
    await this.waitFor('window.fretline', () => typeof window.fretline === 'object' && !!window.fretline.ready, undefined, timeoutMs);
    const run = this.eval(async () => { await fretline.ready; return performance.now(); });
    let timer;
    const limit = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`timed out after ${timeoutMs / 1000} s waiting for fretline.ready`)), timeoutMs); });
    try {
      return await Promise.race([run, limit]);
    } catch (err) {
      const file = await this.failShot('ready');
      throw new Error(`${err.message}${file ? `; screenshot ${file}` : ''}`);
    } finally {
      clearTimeout(timer);
    }
  }
}

export const sleep = ms => new Promise(r => setTimeout(r, ms));

export function mb(bytes) { return (bytes / 1e6).toFixed(1); }

// "12.3 MB", or "4.2 kB" below a tenth of a megabyte.
export function size(bytes) { return bytes < 1e5 ? `${(bytes / 1e3).toFixed(1)} kB` : `${mb(bytes)} MB`; }
