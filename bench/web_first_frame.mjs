// The web game's start-up in headless Chromium: from the start of the page's load to its first
// frame (Home drawn), over several loads, with the browser's cache cold and then warm. Prints the
// figures; asserts nothing. Run by bench/web_first_frame.sh.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { firstFrame, launchBrowser, phone, startService } from "../tests/web/harness.mjs";

const loads = Number(process.argv[2] || 5);
const service = await startService();
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
try {
  for (const warm of [false, true]) {
    const times = [];
    for (let i = 0; i < loads; ++i) {
      const profile = mkdtempSync(join(tmpdir(), "match3-bench-profile-"));
      const browser = await launchBrowser(profile);
      const page = await browser.newPage();
      await page.setViewport(phone);
      if (warm) await page.goto(service.origin + "/").then(() => firstFrame(page));  // fills the cache
      await page.goto(service.origin + "/");
      const m3 = await firstFrame(page);
      if (m3.failed) throw new Error("the game did not start: " + m3.failed);
      times.push(m3.firstFrameMs);
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    }
    console.log(`first frame after the page's start, ${warm ? "warm" : "cold"} cache, ${loads} loads: median ` +
                `${median(times).toFixed(0)} ms, min ${Math.min(...times).toFixed(0)} ms, max ${Math.max(...times).toFixed(0)} ms`);
  }
} finally {
  service.stop();
}
