// The page in Debian's chromium, headless, opened from file:// as a user
// opens it: every shipped export and file of cards uploaded with the default
// options gives, through "Download archive", the bytes of the native
// csvbook -a; an archive gives abadump's vCard and CSV; a broken file shows
// its line and offers nothing; a category is the -c one; and the page asks
// for nothing but itself.
//
// CSVBOOK_PAGE, CSVBOOK_NATIVE and ABADUMP_NATIVE name the page and the
// native programs, CSVBOOK_SOURCE_DIR the tree, CSVBOOK_ARTEFACTS where
// the screenshot of the preview goes.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const puppeteer = require("puppeteer-core");

const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(name + " is not set");
  return value;
};
const pagePath = env("CSVBOOK_PAGE");
const csvbook = env("CSVBOOK_NATIVE");
const abadump = env("ABADUMP_NATIVE");
const source = env("CSVBOOK_SOURCE_DIR");
const artefacts = env("CSVBOOK_ARTEFACTS");
const pageUrl = pathToFileURL(pagePath).href;

let browser;
let page;
let cdp;
let downloads;
const requests = [];
const errors = [];  // said on the page's console: a policy that blocks something says so there
const work = fs.mkdtempSync(path.join(os.tmpdir(), "csvbook-web-"));

function chromiumArgs(profile) {
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + profile];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return args;
}

before(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "csvbook-chromium-"));
  browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
                                     headless: true, args: chromiumArgs(profile) });
  page = await browser.newPage();
  await page.setRequestInterception(true);
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("request", (request) => {
    requests.push(request.url());
    request.continue();
  });
  downloads = path.join(work, "downloads");
  fs.mkdirSync(downloads);
  cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior",
                 { behavior: "allow", downloadPath: downloads, eventsEnabled: true });
  await page.goto(pageUrl);
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// Does what starts a run, and waits until the page has done with it.
async function settle(action) {
  const runs = await page.$eval("body", (b) => Number(b.dataset.runs || 0));
  await action();
  await page.waitForFunction((n) => Number(document.body.dataset.runs || 0) > n,
                             { timeout: 120000 }, runs);
}

async function upload(file) {
  await settle(async () => (await page.$("#file")).uploadFile(file));
}

// Clicks the download button for `name` and returns the bytes saved.
async function download(name) {
  const target = path.join(downloads, name);
  fs.rmSync(target, { force: true });
  const done = new Promise((resolve, reject) => {
    const listener = (event) => {
      if (event.state === "inProgress") return;
      cdp.off("Browser.downloadProgress", listener);
      event.state === "completed" ? resolve() : reject(new Error("download " + event.state));
    };
    cdp.on("Browser.downloadProgress", listener);
    setTimeout(() => reject(new Error("no download of " + name)), 30000);
  });
  await page.click(`#downloads button[data-file="${name}"]`);
  await done;
  return fs.readFileSync(target);
}

const buttons = () => page.$$eval("#downloads button", (bs) => bs.map((b) => b.textContent));
const messages = () => page.$$eval("#messages li", (ls) => ls.map((l) => l.textContent));

function native(program, args, cwd) {
  return execFileSync(program, args, { maxBuffer: 1 << 28, cwd });
}

function examples() {
  const files = [];
  for (const dir of ["exports", "cards"])
    for (const name of fs.readdirSync(path.join(source, "examples", dir)).sort())
      files.push(path.join(source, "examples", dir, name));
  return files;
}

// The native run as the page makes it, in the file's directory, so that
// its messages name the file as the page's do: status, what it said, and
// the archive's bytes where it wrote one.
function nativeRun(file, options) {
  const out = path.join(work, "native.aba");
  fs.rmSync(out, { force: true });
  const args = ["-a", ...options, path.basename(file), out];
  let said;
  let status = 0;
  try {
    said = execFileSync(csvbook, args, { cwd: path.dirname(file), stdio: "pipe" }).toString();
  } catch (e) {
    said = e.stdout.toString() + e.stderr.toString();
    status = e.status;
  }
  const lines = said.split("\n").filter((l) => l !== "");
  return { status, lines, archive: status === 0 ? fs.readFileSync(out) : null };
}

// What the page lists for a message of the program's: the line it names
// first, and a button's label after a code page it proposes.
function shownAs(line) {
  const at = /^[a-z]+: [^:]*:(\d+): /.exec(line);
  const hint = /; -t (\S+) would /.exec(line);
  return (at ? "Line " + at[1] + ": " : "") + line + (hint ? " Use " + hint[1] : "");
}

async function chooseCodePage(name) {
  await settle(() => page.select("#codepage", name));
}

// The page's archive, or its lack and its messages, as the native run's.
async function checkConverted(file, options) {
  const expected = nativeRun(file, options);
  const said = await messages();
  assert.deepEqual(said, expected.lines.map(shownAs), file + " " + options);
  if (expected.status !== 0) {
    assert.deepEqual(await buttons(), [], file + " " + options + ": " + said);
    return expected;
  }
  assert.deepEqual(await buttons(), ["Download archive"], file + " " + options + ": " + said);
  const name = path.basename(file).replace(/\.[^.]*$/, "") + ".aba";
  assert.ok((await download(name)).equals(expected.archive), file + " " + options +
            ": the archives differ");
  const shown = await page.$eval("#count", (e) => e.textContent);
  assert.match(shown, /^\d+ contacts?/, file);
  return expected;
}

// The code pages that the page's iconv cannot write: the native program
// may name them where the page's cannot.
const MISSING_PAGES = ["Windows-874", "Shift_JIS", "GBK", "Big5", "UHC"];
const needsMissingPage = (file) =>
  nativeRun(file, []).lines.some((l) => MISSING_PAGES.some((p) => l.includes("-t " + p + " ")));

// With the default options each example gives what csvbook -a gives; one
// whose names the program says another code page would read converts with
// that page chosen on the page as with -t.
async function convertAsNative(files) {
  let proposed = 0;
  for (const file of files) {
    await upload(file);
    const expected = await checkConverted(file, []);
    const hint = expected.lines.map((l) => /; -t (\S+) would read/.exec(l)).find((m) => m);
    if (!hint) continue;
    ++proposed;
    await chooseCodePage(hint[1]);
    const again = await checkConverted(file, ["-t", hint[1]]);
    assert.equal(again.status, 0, file + " with -t " + hint[1]);
    await chooseCodePage("Windows-1252");
  }
  return proposed;
}

test("every example converts to the bytes of csvbook -a, or of -a -t where it asks", async () => {
  const files = examples().filter((f) => !needsMissingPage(f));
  assert.ok(files.length >= 10, "examples found: " + files.length);
  assert.ok(await convertAsNative(files) >= 1, "some example needs a code page of its own");
});

test("the examples that need a code page the page lacks", { todo: MISSING_PAGES.join(", ") },
     async () => {
  const files = examples().filter(needsMissingPage);
  assert.ok(files.length >= 1);
  try {
    await convertAsNative(files);
  } finally {
    await chooseCodePage("Windows-1252");
  }
});

// A Cyrillic export in Windows-1251, there and back: the archive is -t's,
// the preview shows its names as they are, and the archive read back in
// that page gives abadump -t's vCard and CSV, which differ from what the
// default page reads.
test("a code page chosen is -t, for the archive and for the way back", async () => {
  const file = path.join(source, "examples", "exports", "outlook-ru.csv");
  await chooseCodePage("Windows-1251");
  await upload(file);
  const expected = await checkConverted(file, ["-t", "Windows-1251"]);
  const archive = path.join(work, "outlook-ru.aba");
  fs.writeFileSync(archive, expected.archive);
  const preview = await page.$eval("#contacts", (t) => t.textContent);
  const csv = native(abadump, ["-t", "Windows-1251", "-e", "UTF-8", archive]);
  const firstName = csv.toString().split("\n")[1].split(",").find((v) => /[а-яА-Я]/.test(v));
  assert.ok(firstName && preview.includes(firstName), "the preview shows " + firstName);

  await upload(archive);
  assert.equal(await page.$eval("#list-options", (e) => e.hidden), true);
  assert.equal(await page.$eval("#codepage", (e) => e.checkVisibility()), true);
  const cards = native(abadump, ["-t", "Windows-1251", "-V", archive]);
  assert.ok(!cards.equals(native(abadump, ["-V", archive])), "the code page counts");
  assert.ok((await download("outlook-ru.vcf")).equals(cards), "the vCards differ");
  assert.ok((await download("outlook-ru.csv")).equals(csv), "the CSVs differ");
  await chooseCodePage("Windows-1252");
  assert.ok((await download("outlook-ru.vcf")).equals(native(abadump, ["-V", archive])),
            "read again in the default page");
});

// Characters that Windows-1252 lacks are approximated as glibc's iconv
// approximates them on Linux: a row for each run of 32 code points, from
// U+00A0 to U+33FF, U+F900 to U+FFEF (but for the noncharacters) and
// U+1D400 to U+1D7FF, the blocks that the transliterations cover.
test("characters without a Windows-1252 form come out as csvbook's on Linux", async () => {
  const rows = ["Name,Notes"];
  const run = (from, n) => String.fromCodePoint(...Array.from({ length: n }, (_, i) => from + i))
    .replace(/[\ufdd0-\ufdef]/gu, "");
  const blocks = [[0xa0, 0x3400], [0xf900, 0xfff0], [0x1d400, 0x1d800]];
  for (const [from, to] of blocks)
    for (let c = from; c < to; c += 32) rows.push(`U+${c.toString(16)},${run(c, 32)}`);
  rows.push(`astral,${run(0x1f600, 8)}`);
  const file = path.join(work, "unicode.csv");
  fs.writeFileSync(file, rows.join("\n") + "\n");
  await upload(file);
  const expected = path.join(work, "unicode.aba");
  const said = native(csvbook, ["-a", "unicode.csv", "unicode.aba"], work).toString().trim();
  assert.match(said, /approximated/);
  assert.deepEqual(await messages(), [said]);
  assert.ok((await download("unicode.aba")).equals(fs.readFileSync(expected)), "the archives differ");
});

test("a category given on the page is the -c one", async () => {
  const file = path.join(source, "examples", "exports", "outlook.csv");
  // Typed and left by the keyboard, the category converts the file again.
  await page.focus("#category");
  await page.keyboard.type("Friends");
  await settle(() => page.keyboard.press("Tab"));
  await upload(file);
  const got = await download("outlook.aba");
  const expected = path.join(work, "friends.aba");
  native(csvbook, ["-a", "-c", "Friends", file, expected]);
  assert.ok(got.equals(fs.readFileSync(expected)), "the archives differ");
  const categories = await page.$$eval("#contacts tbody tr", (rows) => rows.length);
  assert.ok(categories > 0);
  await page.$eval("#category", (e) => { e.value = ""; });
  await page.focus("#file");
});

test("an archive gives abadump's vCard and CSV", async () => {
  for (const archive of [path.join(source, "tests", "golden", "contacts.aba"),
                         path.join(source, "tests", "golden", "header.aba")]) {
    await upload(archive);
    assert.deepEqual(await buttons(), ["Download vCard", "Download CSV"], archive);
    const base = path.basename(archive, ".aba");
    const cards = await download(base + ".vcf");
    assert.ok(cards.equals(native(abadump, ["-V", archive])), archive + ": the vCards differ");
    const csv = await download(base + ".csv");
    assert.ok(csv.equals(native(abadump, ["-e", "UTF-8", archive])), archive + ": the CSVs differ");
    const rows = await page.$$eval("#contacts tbody tr", (r) => r.length);
    const lines = native(abadump, ["-i", archive]).toString();
    assert.ok(rows > 0, lines);
  }
});

test("a broken file shows its line and offers no archive", async () => {
  const broken = path.join(work, "broken.vcf");
  fs.writeFileSync(broken, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nBEGIN:VCARD\r\nFN:Bo\r\n");
  await upload(broken);
  assert.deepEqual(await buttons(), []);
  let said = "";
  try {
    native(csvbook, ["-a", "broken.vcf", "broken.aba"], work);  // named as the page names it
  } catch (e) {
    said = e.stdout.toString().trim();
  }
  assert.match(said, /:\d+: /, "the program names a line");
  const line = /:(\d+): /.exec(said)[1];
  assert.deepEqual(await messages(), ["Line " + line + ": " + said]);
  assert.equal(await page.$eval("#preview", (e) => e.hidden), true);
});

test("a list over 1 MB shows its progress while it converts", async () => {
  const rows = ["First Name,Last Name,E-mail Address"];
  for (let i = 0, size = 0; size < 1.5e6; ++i) {
    rows.push(`Given${i},Family${i},person${i}@example.com`);
    size += rows[rows.length - 1].length + 1;
  }
  const big = path.join(work, "big.csv");
  fs.writeFileSync(big, rows.join("\n") + "\n");
  await page.evaluate(() => {
    window.progressSeen = [];
    new MutationObserver(() => {
      const box = document.getElementById("progress-box");
      if (!box.hidden) window.progressSeen.push(document.getElementById("progress").value);
    }).observe(document.getElementById("progress"), { attributes: true });
  });
  await upload(big);
  const seen = await page.evaluate(() => window.progressSeen);
  assert.ok(seen.some((v) => v > 0 && v < 100), "progress seen: " + seen);
  assert.deepEqual(seen, [...seen].sort((a, b) => a - b), "the bar only moves on");
  assert.equal(await page.$eval("#progress-box", (e) => e.hidden), true);
  const expected = path.join(work, "big.aba");
  native(csvbook, ["-a", big, expected]);
  assert.ok((await download("big.aba")).equals(fs.readFileSync(expected)));
});

test("the preview fits 360 pixels and every control has a label", async () => {
  await page.setViewport({ width: 360, height: 800 });
  await upload(path.join(source, "examples", "exports", "google.csv"));
  const width = await page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(width <= 360, "the page is " + width + " pixels wide");
  const unlabelled = await page.$$eval("input, select, button", (controls) =>
    controls.filter((c) => !(c.labels && c.labels.length) && !c.textContent.trim() &&
                           !c.getAttribute("aria-label")).map((c) => c.id || c.outerHTML));
  assert.deepEqual(unlabelled, []);
  await page.setViewport({ width: 1100, height: 900 });
  await upload(path.join(source, "examples", "exports", "google.csv"));  // laid out anew
  fs.mkdirSync(artefacts, { recursive: true });
  await page.screenshot({ path: path.join(artefacts, "preview.png"), fullPage: true });
});

test("the page asks for nothing but itself, and nothing was refused", () => {
  assert.deepEqual(errors, []);
  const others = requests.filter((url) => url !== pageUrl && !url.startsWith("blob:"));
  assert.deepEqual(others, []);
  assert.ok(requests.includes(pageUrl));
});
