// The web game in headless Chromium, served by the real match3-server (--web) on loopback with a
// SQLite file of its own: Home, Play Jewels, Register, one swipe that clears a line, and a reload
// that finds the player still signed in with the same balance. A screenshot of each step goes to
// MATCH3_WEB_OUT. Run by tests/web/run.sh (which builds the page and sets the paths). The
// reload keeps the browser's profile, as a player's phone would.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { firstFrame, launchBrowser, phone, setting, startService } from "./harness.mjs";

const out = setting("MATCH3_WEB_OUT");
mkdirSync(out, { recursive: true });

let service, browser, page, profile;
const log = [];

before(async () => {
  service = await startService();
  profile = mkdtempSync(join(tmpdir(), "match3-web-profile-"));
  browser = await launchBrowser(profile);
  page = await browser.newPage();
  await page.setViewport(phone);
  page.on("console", (m) => log.push(m.text()));
  page.on("pageerror", (e) => log.push("page error: " + e.message));
});

after(async () => {
  if (browser) await browser.close();
  if (service) service.stop();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

const query = (request) => page.evaluate((r) => JSON.parse(Module.ccall("m3_web_query", "string", ["string"], [r])), request);
const state = () => query("state");
const pref = (s, key) => s.prefs[key];

async function waitFor(what, predicate, seconds = 15) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const s = await state().catch(() => null);
    if (s && predicate(s)) return s;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}; the page said:\n${log.slice(-20).join("\n")}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// A point of the canvas (fractions from its top left) in the page's CSS pixels.
async function onCanvas(at) {
  const box = await (await page.$("#canvas")).boundingBox();
  return { x: box.x + at.x * box.width, y: box.y + at.y * box.height, height: box.height };
}

async function tap(caption) {
  const at = await query(`locate ${caption}`);
  assert.ok("x" in at, `no shown "${caption}" to tap`);
  const p = await onCanvas(at);
  await page.touchscreen.tap(p.x, p.y);
}

async function shot(name) { await page.screenshot({ path: join(out, name) }); }

// A swap of two neighbours that lines up three of a colour: [row, column, direction].
function findMove(board) {
  const rows = board.length, cols = board[0].length;
  const at = (b, r, c) => (r >= 0 && r < rows && c >= 0 && c < cols ? b[r][c] : null);
  const lines = (b, r, c) => {
    const colour = b[r][c];
    if (!colour) return false;
    let h = 1, v = 1;
    for (let i = c - 1; at(b, r, i) === colour; --i) ++h;
    for (let i = c + 1; at(b, r, i) === colour; ++i) ++h;
    for (let i = r - 1; at(b, i, c) === colour; --i) ++v;
    for (let i = r + 1; at(b, i, c) === colour; ++i) ++v;
    return h >= 3 || v >= 3;
  };
  for (let r = 0; r < rows; ++r)
    for (let c = 0; c < cols; ++c)
      for (const [dr, dc, name] of [[1, 0, "up"], [0, 1, "right"]]) {
        if (!at(board, r + dr, c + dc)) continue;
        const b = board.map((row) => row.slice());
        [b[r][c], b[r + dr][c + dc]] = [b[r + dr][c + dc], b[r][c]];
        if (lines(b, r, c) || lines(b, r + dr, c + dc)) return [r, c, name];
      }
  return null;
}

test("the web game: Home, Play Jewels, Register, a swipe, and a reload keeps the account", async () => {
  await page.goto(service.origin + "/");
  assert.equal((await firstFrame(page)).failed, null, "the game starts");
  let s = await waitFor("Home", (s) => s.scene === "Home");
  await shot("1-home.png");

  await tap("Play Jewels");
  s = await waitFor("the login panel", (s) => s.scene === "Match3" &&
    s.ui.some((o) => o.path.endsWith("LoginPanel") && o.active));
  const offered = s.ui.find((o) => o.path.endsWith("UsernameInput"))?.text;
  assert.ok(offered, "the login panel offers a user name");

  // A tap on the field brings the keyboard up (the page's input element takes the focus); what
  // is typed there, a Backspace included, edits the field.
  await tap("UsernameInput");
  await page.waitForFunction(() => document.activeElement?.id === "keyboard", { timeout: 5000 });
  await page.keyboard.press("Backspace");
  await page.keyboard.type("Z7");
  const username = offered.slice(0, -1) + "Z7";
  s = await waitFor("the typed name", (s) => s.ui.find((o) => o.path.endsWith("UsernameInput"))?.text === username);
  await shot("2-login.png");

  await tap("RegisterButton");  // by name: its caption is in the language of the screens
  s = await waitFor("the account", (s) => pref(s, "FLAG_MATCH3_API_LOGGED_IN") === 1, 30);
  assert.notEqual(await page.evaluate(() => document.activeElement?.id), "keyboard", "the keyboard goes down");
  assert.equal(pref(s, "MATCH3_API_USER_USERNAME"), username);
  s = await waitFor("the login panel to close", (s) => !s.ui.some((o) => o.path.endsWith("LoginPanel") && o.active));
  await shot("3-registered.png");

  const scoreBefore = s.score;
  const move = findMove(s.board);
  assert.ok(move, "the board has a move");
  const [row, column, direction] = move;
  const jewel = await query(`jewel ${row} ${column}`);
  const from = await onCanvas(jewel);
  const reach = jewel.reach * from.height * 0.8;
  const to = direction === "up" ? { x: from.x, y: from.y - reach } : { x: from.x + reach, y: from.y };
  await page.touchscreen.touchStart(from.x, from.y);
  await page.touchscreen.touchMove((from.x + to.x) / 2, (from.y + to.y) / 2);
  await page.touchscreen.touchMove(to.x, to.y);
  await page.touchscreen.touchEnd();
  s = await waitFor("the line to clear", (s) => s.score > scoreBefore);
  // Let the credit of the beans (if the clear earned any) reach the service and come back.
  s = await waitFor("the board to settle", (s) => !pref(s, "MATCH3_API_DIAMOND_POINT_SAVED") ||
    Math.abs(pref(s, "MATCH3_API_DIAMOND_POINT_SAVED") - pref(s, "MATCH3_API_DIAMOND_POINT")) < 1e-9, 30);
  await new Promise((r) => setTimeout(r, 1500));
  s = await state();
  await shot("4-swiped.png");
  const balance = pref(s, "MATCH3_API_DIAMOND_POINT");

  await page.reload();
  assert.equal((await firstFrame(page)).failed, null, "the game starts again");
  s = await waitFor("Home after the reload", (s) => s.scene === "Home");
  assert.equal(pref(s, "FLAG_MATCH3_API_LOGGED_IN"), 1, "still signed in after the reload");
  assert.equal(pref(s, "MATCH3_API_USER_USERNAME"), username);
  assert.equal(pref(s, "MATCH3_API_DIAMOND_POINT"), balance, "the same balance after the reload");
  await tap("Play Jewels");
  s = await waitFor("the board, signed in", (s) => s.scene === "Match3" && s.board.length > 0);
  await new Promise((r) => setTimeout(r, 1000));
  s = await state();
  assert.ok(!s.ui.some((o) => o.path.endsWith("LoginPanel") && o.active), "no login panel once signed in");
  await shot("5-reloaded-board.png");
});
