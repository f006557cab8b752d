// The page against the native program: an export of N contacts (100,000
// unless given) converted in headless chromium, from the file taken to the
// archive offered (as the page measures it, and as puppeteer sees it) and to
// the preview shown, and by the native csvbook -a -j 1. Prints the medians
// of five runs, each against the native one, and the page's size, raw and
// gzipped.
//
//   NODE_PATH=build/web/npm/node_modules node bench/web.js build/web/csvbook.html \
//     build/web/native/csvbook [N]
"use strict";
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const { pathToFileURL } = require("node:url");
const puppeteer = require("puppeteer-core");

const [pagePath, csvbook, count = "100000"] = process.argv.slice(2);
const n = Number(count);
const work = fs.mkdtempSync(path.join(os.tmpdir(), "csvbook-bench-"));

// An export as an address book writes one: a header of its names, quoted
// values, a few phones, an address and a note.
function exportOf(contacts) {
  const rows = ["First Name,Last Name,Company,Job Title,Business Phone,Mobile Phone," +
                "E-mail Address,Business Street,Business City,Business Postal Code,Notes"];
  for (let i = 0; i < contacts; ++i)
    rows.push(`Given${i},Family${i},"Company ${i % 997}, Ltd",Engineer,+1 555 ${1000 + (i % 9000)},` +
              `+1 555 ${2000 + (i % 7000)},person${i}@example.com,"${i} Main Street",Springfield,` +
              `${10000 + (i % 89999)},"Met at conference ${i % 50}"`);
  return rows.join("\r\n") + "\r\n";
}

const RUNS = 5;

function median(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main() {
  const input = path.join(work, "contacts.csv");
  fs.writeFileSync(input, exportOf(n));
  const size = fs.statSync(input).size;

  const native = [];
  for (let i = 0; i < RUNS; ++i) {
    const start = process.hrtime.bigint();
    execFileSync(csvbook, ["-a", "-j", "1", input, path.join(work, "native.aba")]);
    native.push(Number(process.hrtime.bigint() - start) / 1e6);
  }

  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "csvbook-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + profile];
  if (process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", args });
  const page = await browser.newPage();
  await page.goto(pathToFileURL(pagePath).href);
  // The worker prepares itself as the page opens (it converts a small list
  // and makes the programs' first instances): nobody has chosen a file by then.
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const converted = [];  // from the upload asked of chromium to the button seen by puppeteer
  const elapsed = [];  // in the page, from the file taken to the archive offered
  const ran = [];  // csvbook's own run in the worker
  const phases = [];  // the worker's reading of the file, its writing, and the run
  const shown = [];
  for (let i = 0; i < RUNS; ++i) {
    const runs = await page.$eval("body", (b) => Number(b.dataset.runs || 0));
    await page.$eval("#downloads", (e) => { e.textContent = ""; });
    const start = Date.now();
    await (await page.$("#file")).uploadFile(input);
    await page.waitForSelector("#downloads button", { timeout: 600000 });
    converted.push(Date.now() - start);
    const data = await page.$eval("body", (b) => Object.assign({}, b.dataset));
    elapsed.push(Number(data.elapsed));
    ran.push(Number(data.took));
    phases.push(data.phases);
    await page.waitForFunction((r) => Number(document.body.dataset.runs || 0) > r,
                               { timeout: 600000 }, runs);
    shown.push(Date.now() - start);
  }
  await browser.close();

  const times = (name, list) => {
    const m = median(list);
    console.log(`${name}: ${m.toFixed(0)} ms, ${(m / median(native)).toFixed(2)} times native ` +
                `(median of ${RUNS}: ${list.map((t) => t.toFixed(0)).join(", ")})`);
  };
  const html = fs.readFileSync(pagePath);
  console.log(`page: ${html.length} bytes, ${zlib.gzipSync(html, { level: 9 }).length} gzipped`);
  console.log(`input: ${n} contacts, ${size} bytes`);
  times("native csvbook -a -j 1", native);
  times("page, from the file taken to the archive offered", elapsed);
  times("page, csvbook's run in the worker", ran);
  times("puppeteer, from the upload to the button seen", converted);
  times("page, to the preview shown", shown);
  console.log(`worker: reading/writing the file/csvbook's run, ms: ${phases.join("; ")}`);
  fs.rmSync(work, { recursive: true, force: true });
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
