// What the browser tests and the page benchmark share: the real match3-server serving the built
// page (--web) on a free loopback port with a SQLite file of its own, and Debian's headless
// Chromium driven by puppeteer-core. Paths come from the environment (tests/web/run.sh sets them).
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";

export function setting(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set; run tests/web/run.sh`);
  return value;
}

/// Starts the service; resolves to { origin, stop() }.
export async function startService() {
  const scratch = mkdtempSync(join(tmpdir(), "match3-web-"));
  const service = spawn(setting("MATCH3_SERVER"), ["serve", "--listen", "127.0.0.1:0", "--db",
    `sqlite:${join(scratch, "server.db")}`, "--config", setting("MATCH3_CONFIG"), "--web", setting("MATCH3_WEB_SITE"),
    "--quiet"], { stdio: ["ignore", "pipe", "pipe"] });
  const origin = await new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error("the service did not start: " + text)), 10000);
    service.stdout.on("data", (chunk) => {
      text += chunk;
      const m = text.match(/^listening on (\S+):(\d+)$/m);
      if (m) { clearTimeout(timer); resolve(`http://127.0.0.1:${m[2]}`); }
    });
    service.stderr.on("data", (chunk) => { text += chunk; });
    service.on("exit", (code) => { clearTimeout(timer); reject(new Error(`the service ended (${code}): ${text}`)); });
  });
  return {
    origin,
    stop: () => {
      service.kill("SIGTERM");
      rmSync(scratch, { recursive: true, force: true });
    },
  };
}

/// Debian's Chromium, headless, with a profile of its own (`profile`: a folder, kept by the caller).
export async function launchBrowser(profile) {
  const args = ["--mute-audio", "--autoplay-policy=no-user-gesture-required"];
  // Chromium's sandbox needs user namespaces that root does not get here; a normal user keeps it.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: process.env.MATCH3_CHROMIUM || "/usr/bin/chromium", headless: true,
                            args, userDataDir: profile });
}

/// A phone's screen: touch, 360 x 640 CSS pixels at a density of 1.5.
export const phone = { width: 360, height: 640, deviceScaleFactor: 1.5, isMobile: true, hasTouch: true };

/// Resolves once the page reports its first frame (or a failure to start); answers window.m3.
export async function firstFrame(page, seconds = 20) {
  await page.waitForFunction(() => window.m3 && (window.m3.firstFrameMs || window.m3.failed), { timeout: seconds * 1000 });
  return page.evaluate(() => window.m3);
}
