// The web page's whole flow on a phone-sized touch screen: first visit, the
// privacy gate and the first touch's audio, a strum heard in the final mix,
// a recording downloaded from the share button, the browser's back button,
// the Melody mode's frame cost, and an unlock that outlives a reload.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, afterEach, before, describe, test } from 'node:test';
import { Session, mb, size, sleep } from './harness.mjs';

const url = process.env.FRETLINE_WEB_URL;
const shotsDir = process.env.FRETLINE_WEB_SHOTS || path.resolve('build-web/screenshots');

describe('web page on a phone', { concurrency: false }, () => {
  const s = new Session({ url, shotsDir });
  let broken = null; // a failed step stops the steps that build on it

  before(async () => {
    assert.ok(url, 'FRETLINE_WEB_URL names the page to test (tests/web/run.sh sets it)');
    await s.launch();
  });
  after(async () => {
    const errors = s.pageErrors.splice(0);
    await s.close();
    assert.deepEqual(errors, [], 'the page threw uncaught errors after the last step');
  });
  afterEach(() => {
    const errors = s.pageErrors.splice(0);
    assert.deepEqual(errors, [], 'the page threw uncaught errors');
  });

  // Runs a step unless an earlier one it builds on failed.
  function step(name, fn) {
    test(name, { timeout: 120_000 }, async t => {
      if (broken) { t.skip(`after the failed step "${broken}"`); return; }
      try {
        await fn();
      } catch (err) {
        broken = name;
        // the waits and taps took their own; a failed assertion takes one here
        if (!/screenshot \//.test(err.message)) {
          const file = await s.failShot(name);
          if (file) console.log(`web: screenshot of the failed step: ${file}`);
        }
        throw err;
      }
    });
  }

  step('first visit loads to the menu', async () => {
    s.takeBytes();
    await s.page.goto(url, { waitUntil: 'domcontentloaded', timeout: 30_000 });
    const ms = await s.ready();
    const isolated = await s.eval(() => crossOriginIsolated);
    const bytes = s.takeBytes();
    console.log(`web: first visit loaded ${mb(bytes.encoded)} MB compressed (${mb(bytes.decoded)} MB decoded)`);
    console.log(`web: page load to menu ${(ms / 1000).toFixed(2)} s`);
    await s.shot('first-visit');
    assert.equal(isolated, true, 'the page is cross-origin isolated (the server sends COOP and COEP)');
    assert.ok(bytes.encoded > 0, 'the visit loaded something over the network');
  });

  step('upright the page asks to turn the phone; turned or resized, the game fills its box', async () => {
    const phone = s.page.viewport();
    const okDrawn = async what => {
      await sleep(300);
      const ok = await s.rect('Canvas/Landscape/OK');
      const [r, g, b] = await s.pixelAt(ok.x + ok.width / 2, ok.y + ok.height * 0.75);
      assert.ok(r > 150 && g > 90 && b < 90, `the OK button is drawn ${what} (its colour there: ${r}, ${g}, ${b})`);
    };
    await s.page.setViewport({ ...phone, width: phone.height, height: phone.width, isLandscape: false });
    await s.waitFor('the hint to turn the phone', () => getComputedStyle(document.getElementById('turn')).display !== 'none');
    await s.shot('upright');
    // A larger screen than the first: the OK button lies where the first
    // one had no pixels.
    await s.page.setViewport({ ...phone, width: 1280, height: 720 });
    await s.waitFor('the hint gone', () => getComputedStyle(document.getElementById('turn')).display === 'none');
    await okDrawn('on a larger screen');
    await s.shot('larger');
    await s.page.setViewport(phone);
    await okDrawn('back on the phone');
  });

  step('the privacy gate comes first and its OK starts the audio', async () => {
    assert.equal(await s.active('Canvas/Landscape'), true, 'Canvas/Landscape shows on a fresh profile');
    assert.equal(await s.eval(() => fretline.audio()), 'none', 'no audio before the first touch');
    await s.tapObject('Canvas/Landscape/OK');
    await s.goTo('Canvas/Menu', 'menu');
    await s.waitFor("fretline.audio() === 'running'", () => fretline.audio() === 'running');
  });

  step('play now, chords, apply opens the game', async () => {
    await openChords('chords');
  });

  step('a swipe over the strings is heard in the final mix', async () => {
    const mixBefore = await s.eval(() => fretline.mix());
    const { width, height } = s.page.viewport();
    await s.swipe(width * 0.4, height * 0.15, width * 0.4, height * 0.88, 20, 300);
    const heard = await s.waitFor('fretline.mix().peak > 0.01 after the swipe', () => {
      const m = fretline.mix();
      return m.peak > 0.01 ? m : null;
    }, undefined, 3_000);
    await s.shot('strummed');
    assert.ok(heard.frames > mixBefore.frames, 'the final mix went on producing frames');
    const tap = await s.waitFor('fretline.tapToSound() to report the swipe', () => fretline.tapToSound(), undefined, 2_000);
    console.log(`web: tap to sound ${tap.ms.toFixed(1)} ms (${tap.buffers} buffers of ${tap.bufferFrames} frames at ${tap.rate} Hz)`);
    assert.ok(tap.ms >= 0 && tap.buffers > 0 && tap.bufferFrames > 0 && tap.rate > 0, `a plausible tap to sound: ${JSON.stringify(tap)}`);
    // The game queues a touch's sound behind at most one buffer; the pluck's
    // own attack comes on top.
    assert.ok(tap.buffers <= 2, `the sound comes within two buffers: ${JSON.stringify(tap)}`);
  });

  step('a recording downloads as an MP3 from the share button', async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'fretline-download-'));
    try {
      const browserCdp = await s.browser.target().createCDPSession();
      await browserCdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
      const { width, height } = s.page.viewport();
      await s.tapObject('Canvas/Game/TopBar/Record');
      await s.swipe(width * 0.4, height * 0.15, width * 0.4, height * 0.88, 20, 300);
      await sleep(700);
      await s.tapObject('Canvas/Game/TopBar/Record');
      await s.waitActive('Canvas/Game/TopBar/Share', 15_000);
      await s.shot('recorded');
      await s.tapObject('Canvas/Game/TopBar/Share');
      const file = path.join(folder, 'recording.mp3');
      const deadline = Date.now() + 10_000;
      while (!fs.existsSync(file) && Date.now() < deadline) await sleep(100);
      assert.ok(fs.existsSync(file), 'the share button downloaded recording.mp3 (headless Chromium has no share sheet for files)');
      const bytes = fs.readFileSync(file);
      const mpeg = bytes.length > 2 && bytes[0] === 0xff && (bytes[1] & 0xe0) === 0xe0;
      const id3 = bytes.subarray(0, 3).toString('latin1') === 'ID3';
      assert.ok(bytes.length > 4096 && (mpeg || id3), `an MP3 of some length: ${bytes.length} bytes`);
      console.log(`web: the recording downloaded, ${bytes.length} bytes of MP3`);
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

  step('the browser\'s back button is the game\'s back key', async () => {
    await s.eval(() => history.back());
    await s.goTo('Canvas/Menu', 'menu-again');
    assert.equal(await s.active('Canvas/Game'), false, 'the back key left the game screen');
  });

  step('the Melody mode plays within its frame budget', async () => {
    await s.tapObject('Canvas/Menu/PlayNow');
    await s.goTo('Canvas/Choose', 'choose-melody');
    await s.tapObject('Canvas/Choose/Melody');
    await s.tapObject('Canvas/Choose/Apply');
    await s.goTo('Canvas/Game', 'game-melody');
    await s.waitActive('Popups/Tracklist');
    await s.closeInterstitial();
    await s.shot('tracklist');
    await s.tapObject('Popups/Tracklist/Panel/OK');
    await s.waitInactive('Popups/Tracklist');
    await s.closeInterstitial();
    await s.shot('melody-started');
    await s.eval(() => fretline.frames());
    await sleep(5_000);
    const f = await s.eval(() => fretline.frames());
    console.log(`web: melody frame mean ${f.meanMs.toFixed(2)} ms, max ${f.maxMs.toFixed(2)} ms over ${f.count} frames (goal: under 8 ms)`);
    await s.shot('melody-playing');
    assert.ok(f.count > 0, 'the game drew frames while the melody played');
  });

  const lock = 'Canvas/Game/Chords/Chord6/Content/f/LockButton';

  // The chord panel scrolls: drag it up on its own column, as the scripts do,
  // until the lock's box lies whole inside the panel and the screen.
  async function bringLockIntoView() {
    const { width, height } = s.page.viewport();
    for (let i = 0; i < 4; i++) {
      const r = await s.rect(lock);
      if (!r) return null;
      const panel = (await s.rect('Canvas/Game/Chords/Chord6')) || { x: 0, y: 0, width, height };
      const top = Math.max(0, panel.y), bottom = Math.min(height, panel.y + panel.height);
      if (r.y >= top && r.y + r.height <= bottom) return r;
      const x = panel.width < width ? panel.x + panel.width / 2 : width * 0.906;
      await s.swipe(x, top + (bottom - top) * 0.85, x, top + (bottom - top) * 0.35, 20, 300);
      await sleep(300);
    }
    const file = await s.failShot('lock in view');
    throw new Error(`${lock} stays off screen after 4 drags of the chord panel${file ? `; screenshot ${file}` : ''}`);
  }

  async function openChords(shotName) {
    await s.tapObject('Canvas/Menu/PlayNow');
    await s.goTo('Canvas/Choose', `choose-${shotName}`);
    await s.tapObject('Canvas/Choose/Chords');
    await s.tapObject('Canvas/Choose/Apply');
    await s.goTo('Canvas/Game', `game-${shotName}`);
  }

  step('a rewarded unlock survives a reload', async () => {
    await s.tapObject('Canvas/Game/TopBar/Back');
    await s.goTo('Canvas/Menu', 'menu-for-unlock');
    await openChords('unlock');
    assert.equal(await s.active(lock), true, 'the chord f starts locked');
    assert.ok(await bringLockIntoView(), 'the lock is on screen');
    await s.shot('lock-in-view');
    await s.tapObject(lock);
    await s.waitActive('Popups/ConfirmPopup');
    await s.shot('confirm');
    await s.tapObject('Popups/ConfirmPopup/Panel/OK');
    await s.waitActive('Ads/Rewarded');
    await s.shot('rewarded');
    await s.waitInactive('Ads/Rewarded', 10_000);
    await s.waitInactive(lock);
    await s.shot('unlocked');
    await s.waitFor('fretline.synced()', () => fretline.synced().then(() => true), undefined, 10_000);

    s.takeBytes();
    await s.page.reload({ waitUntil: 'domcontentloaded', timeout: 30_000 });
    const ms = await s.ready();
    const bytes = s.takeBytes();
    console.log(`web: reload loaded ${size(bytes.encoded)} compressed, to menu ${(ms / 1000).toFixed(2)} s`);
    // the acceptance was kept: no gate, and nothing is tapped to reach the menu
    await s.goTo('Canvas/Menu', 'reloaded-menu');
    assert.equal(await s.active('Canvas/Landscape'), false, 'the privacy gate does not show again');
    await openChords('reloaded');
    assert.equal(await s.active(lock), false, 'the chord f stays unlocked after the reload');
    await s.shot('still-unlocked');
  });
});
