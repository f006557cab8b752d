// The page's WebAssembly csvbook, run under node through the page's own
// worker script: the shipped examples convert to their golden archives, and
// what the program says is its own.
//
// CSVBOOK_WEB_BUILD names the web build (csvbook.js, abadump.js),
// CSVBOOK_SOURCE_DIR the tree, CSVBOOK_NATIVE the native csvbook.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const os = require("node:os");
const { makeWorker } = require("./worker-host.js");

const build = process.env.CSVBOOK_WEB_BUILD;
const source = process.env.CSVBOOK_SOURCE_DIR;
const run = makeWorker(build, source);
const text = (bytes) => Buffer.from(bytes).toString();

test("the examples convert to their golden archives", async () => {
  const cases = [
    { name: "contacts", options: [] },
    { name: "header", options: ["-h", "-c", "Friends"] },
  ];
  for (const c of cases) {
    for (const threads of [[], ["-j", "1"], ["-j", "4"]]) {
      const input = fs.readFileSync(path.join(source, "examples", c.name + ".csv"));
      const r = await run({ program: "csvbook", args: [...c.options, ...threads, "in.csv", "out.aba"],
                            files: { "in.csv": input }, outputs: ["out.aba"] });
      assert.equal(r.status, 0, text(r.stdout) + text(r.stderr));
      assert.equal(text(r.stdout) + text(r.stderr), "");
      const golden = fs.readFileSync(path.join(source, "tests", "golden", c.name + ".aba"));
      assert.ok(Buffer.from(r.outputs["out.aba"]).equals(golden), c.name + " " + threads);
    }
  }
});

test("a golden archive reads back as the list it came from", async () => {
  const archive = fs.readFileSync(path.join(source, "tests", "golden", "header.aba"));
  const dump = await run({ program: "abadump", args: ["a.aba"], files: { "a.aba": archive } });
  assert.equal(dump.status, 0, text(dump.stderr));
  const again = await run({ program: "csvbook", args: ["-s", "-h", "-c", "Friends", "in.csv", "out.aba"],
                           files: { "in.csv": dump.stdout }, outputs: ["out.aba"] });
  assert.equal(again.status, 0, text(again.stdout));
  assert.ok(Buffer.from(again.outputs["out.aba"]).equals(archive));
});

test("the program's messages and status are its own", async () => {
  const cases = [
    { args: ["-e", "NO-SUCH-SET", "in.csv", "out.aba"], input: "Doe\n", status: 1,
      said: "csvbook: unknown encoding NO-SUCH-SET\n", left: undefined },
    { args: ["-x", "in.csv", "out.aba"], input: "Doe\n", status: 1,
      said: "usage: csvbook [-h] [-c category] <infile> <outfile>\n", left: undefined },
    { args: ["-V", "in.vcf", "out.aba"], input: "BEGIN:VCARD\r\nFN:A\r\n", status: 1,
      said: "csvbook: in.vcf:1: card not ended\n", left: undefined },
    { args: ["--version"], input: "", status: 0, said: "csvbook " + process.env.CSVBOOK_VERSION + "\n" },
  ];
  for (const c of cases) {
    const name = c.args[c.args.length - 2];
    const r = await run({ program: "csvbook", args: c.args, files: { [name]: Buffer.from(c.input) },
                          outputs: ["out.aba"] });
    assert.equal(r.status, c.status, c.args.join(" "));
    assert.equal(text(r.stdout) + text(r.stderr), c.said);
    // A failing run leaves no output, whether or not it had begun writing one.
    if (c.status !== 0)
      assert.equal(r.outputs["out.aba"] && text(r.outputs["out.aba"]), c.left, c.args.join(" "));
  }
});

test("a watched input reports its reads up to its end, twice", async () => {
  const rows = [];
  for (let i = 0; i < 20000; ++i) rows.push("Name" + i + ",First" + i + ",+1 555 " + i);
  const input = Buffer.from(rows.join("\n") + "\n");
  const r = await run({ program: "csvbook", args: ["-j", "1", "in.csv", "out.aba"],
                        files: { "in.csv": input }, outputs: ["out.aba"], watch: "in.csv" });
  assert.equal(r.status, 0);
  const ends = r.progress.filter((p) => p.read === input.length);
  assert.ok(ends.length >= 1, "the end is reported");
  assert.ok(r.progress.every((p) => p.size === input.length && p.read <= p.size));
  const drops = r.progress.filter((p, i) => i > 0 && p.read < r.progress[i - 1].read);
  assert.equal(drops.length, 1, "read from the start a second time");
});

// The page's iconv (musl's) reads each 8-bit set as glibc's does for the
// native program: every byte from 0x80 up, 16 to a line, gives the same
// archive and the same message, or fails on the same line.
test("the 8-bit character sets read as the native program reads them", async () => {
  const sets = ["ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5", "ISO-8859-6",
                "ISO-8859-7", "ISO-8859-8", "ISO-8859-9", "ISO-8859-10", "ISO-8859-11",
                "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "ISO-8859-16", "WINDOWS-1250",
                "WINDOWS-1251", "WINDOWS-1252", "WINDOWS-1253", "WINDOWS-1254", "WINDOWS-1255",
                "WINDOWS-1256", "WINDOWS-1257", "WINDOWS-1258", "KOI8-R", "KOI8-U", "CP437",
                "CP850", "CP866"];
  const lines = ["name,note"];
  for (let b = 0x80; b < 0x100; b += 16)
    lines.push("x," + Buffer.from(Array.from({ length: 16 }, (_, i) => b + i)).toString("latin1"));
  const input = Buffer.from(lines.join("\n") + "\n", "latin1");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "csvbook-sets-"));
  fs.writeFileSync(path.join(dir, "in.csv"), input);
  for (const set of sets) {
    const args = ["-s", "-h", "-e", set, "in.csv", "out.aba"];
    let said;
    let status = 0;
    try {
      said = execFileSync(process.env.CSVBOOK_NATIVE, args, { cwd: dir }).toString();
    } catch (e) {
      said = e.stdout.toString();
      status = e.status;
    }
    const r = await run({ program: "csvbook", args, files: { "in.csv": input }, outputs: ["out.aba"] });
    assert.equal(r.status, status, set);
    assert.equal(text(r.stdout) + text(r.stderr), said, set);
    if (status === 0)
      assert.ok(Buffer.from(r.outputs["out.aba"]).equals(fs.readFileSync(path.join(dir, "out.aba"))),
                set + ": the archives differ");
  }
  fs.rmSync(dir, { recursive: true, force: true });
});
