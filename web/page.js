// The page: takes a file, runs csvbook or abadump on it in the worker, and
// shows what they said and wrote. Every message shown is the program's own.
"use strict";

// The character sets that the page's iconv (emscripten's C library) reads.
const CHARSETS = [
  "UTF-8", "UTF-16", "UTF-16LE", "UTF-16BE", "UTF-32", "US-ASCII",
  "ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5", "ISO-8859-6",
  "ISO-8859-7", "ISO-8859-8", "ISO-8859-9", "ISO-8859-10", "ISO-8859-11", "ISO-8859-13",
  "ISO-8859-14", "ISO-8859-15", "ISO-8859-16",
  "WINDOWS-1250", "WINDOWS-1251", "WINDOWS-1252", "WINDOWS-1253", "WINDOWS-1254",
  "WINDOWS-1255", "WINDOWS-1256", "WINDOWS-1257", "WINDOWS-1258",
  "KOI8-R", "KOI8-U", "CP437", "CP850", "CP866", "IBM1047",
  "SHIFT_JIS", "EUC-JP", "ISO-2022-JP", "GB18030", "GBK", "GB2312", "BIG5", "EUC-KR",
];
// The code pages of the archive's texts that csvbook -t and abadump -t take,
// with the Windows that reads each. The first is the programs' default, which
// the page asks for by giving no -t, so that csvbook may still say which
// other page would keep a list's characters. The page's iconv (musl's) has
// no Windows-874 and writes none of the two-byte pages as Windows does
// (Shift_JIS, GBK, Big5, UHC): those are left out.
const CODE_PAGES = [
  ["Windows-1252", "Western European, American"], ["Windows-1250", "Central European"],
  ["Windows-1251", "Cyrillic"], ["Windows-1253", "Greek"], ["Windows-1254", "Turkish"],
  ["Windows-1255", "Hebrew"], ["Windows-1256", "Arabic"], ["Windows-1257", "Baltic"],
  ["Windows-1258", "Vietnamese"],
];
const PREVIEW_ROWS = 500;
const PROGRESS_FROM = 1 << 20; // bytes: a smaller file converts before a bar would show

const $ = (id) => document.getElementById(id);

// The worker, made of the two modules and its own script, which the page
// holds as text. Each module sees no fetch: it takes its WebAssembly from
// the worker, which compiles what the module holds.
function makeWorker() {
  const text = (id) => $(id).textContent;
  const module = (name, id) =>
    "(function (fetch) {\n" + text(id) + "\nself." + name + " = " + name + ";\n})();\n";
  const blob = new Blob(
    [module("csvbook_module", "csvbook-module"), module("abadump_module", "abadump-module"),
     text("worker-script")],
    { type: "text/javascript" });
  const url = URL.createObjectURL(blob);
  const worker = new Worker(url);
  URL.revokeObjectURL(url);
  return worker;
}

const worker = makeWorker();
const pending = new Map();
let nextJob = 0;
worker.onmessage = (event) => {
  const m = event.data;
  const job = pending.get(m.id);
  if (!job) return;
  if (m.kind === "progress") return job.progress && job.progress(m.read, m.size);
  pending.delete(m.id);
  m.kind === "done" ? job.resolve(m) : job.reject(new Error(m.reason));
};

// Runs a program: {program, args, files, outputs, watch}, with progress(read, size).
function run(job, progress) {
  return new Promise((resolve, reject) => {
    const id = ++nextJob;
    pending.set(id, { resolve, reject, progress });
    // A File goes over as a handle, which the worker reads; bytes go over
    // as copies handed to it, so that the page keeps its own.
    const files = {};
    for (const [name, given] of Object.entries(job.files))
      files[name] = given instanceof Blob ? given : given.slice();
    worker.postMessage(Object.assign({ id }, job, { files }),
                       Object.values(files).filter((b) => !(b instanceof Blob)).map((b) => b.buffer));
  });
}

const utf8 = new TextDecoder("utf-8");
const lines = (bytes) => utf8.decode(bytes).split("\n").filter((l) => l !== "");

// Standard CSV, as abadump writes it: quoted fields may hold commas, quotes
// ("") and line breaks.
function parseCsv(text, most) {
  const rows = [];
  let row = [];
  let field = "";
  let quoted = false;
  let count = 0;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { field += '"'; ++i; }
      else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ",") { row.push(field); field = ""; }
    else if (c === "\n" || c === "\r") {
      if (c === "\r" && text[i + 1] === "\n") ++i;
      row.push(field);
      field = "";
      if (count++ <= most) rows.push(row);
      row = [];
    } else field += c;
  }
  if (field !== "" || row.length > 0) {
    row.push(field);
    if (count++ <= most) rows.push(row);
  }
  return { header: rows[0] || [], rows: rows.slice(1), count: Math.max(count - 1, 0) };
}

function element(tag, text, className) {
  const e = document.createElement(tag);
  if (text !== undefined) e.textContent = text;
  if (className) e.className = className;
  return e;
}

function clear(id) {
  const e = $(id);
  while (e.firstChild) e.removeChild(e.firstChild);
  return e;
}

// A message of the program's, with the line it names said first where it
// names one ("csvbook: list.csv:12: ...").
function say(text, kind) {
  const li = element("li", undefined, kind);
  const line = /^[a-z]+: [^:]*:(\d+): /.exec(text);
  if (line) li.appendChild(element("strong", "Line " + line[1] + ": "));
  li.appendChild(document.createTextNode(text));
  // "...; -t Windows-1251 would keep them": a button chooses that page.
  const hint = /; -t (\S+) would /.exec(text);
  if (hint && CODE_PAGES.some(([name]) => name === hint[1])) {
    const use = element("button", "Use " + hint[1], "secondary");
    use.type = "button";
    use.addEventListener("click", () => {
      $("codepage").value = hint[1];
      convertCurrent();
    });
    li.appendChild(document.createTextNode(" "));
    li.appendChild(use);
  }
  $("messages").appendChild(li);
}

function offerDownload(label, name, bytes, type) {
  const button = element("button", label);
  button.type = "button";
  button.dataset.file = name;
  button.addEventListener("click", () => {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const a = element("a");
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  });
  $("downloads").appendChild(button);
}

function showFacts(report) {
  const facts = clear("facts");
  const fact = (term, value) => {
    facts.appendChild(element("dt", term));
    facts.appendChild(element("dd", value));
  };
  const dialects = { plain: "the program's own dialect", standard: "standard CSV with a header",
                     vcard: "a file of cards (vCard)" };
  if (report.charset) fact("Character set", report.charset.name + " (" + report.charset.from + ")");
  if (report.separator) {
    const sep = report.separator.char === "\t" ? "Tab" : "'" + report.separator.char + "'";
    fact("Separator", sep + " (" + report.separator.from + ")");
  }
  fact("Read as", dialects[report.dialect] || report.dialect);
  fact("Contacts", String(report.written) + (report.skipped ? ", " + report.skipped +
       " empty records skipped" : ""));
  if (report.passed_over) fact("Before the header", report.passed_over + " records passed over");
  if (report.notes.kept)
    fact("Kept in the notes", report.notes.values + " values, from " + report.notes.columns +
         (report.dialect === "vcard" ? " properties" : " columns"));
  if (report.categories.length)
    fact("Categories", report.categories.map((c) => c.name + " (" + c.records + ")").join(", "));
  const tbody = $("columns").querySelector("tbody");
  tbody.textContent = "";
  for (const c of report.columns) {
    const tr = element("tr");
    tr.appendChild(element("td", String(c.column)));
    tr.appendChild(element("td", c.name === null ? "" : c.name));
    tr.appendChild(element("td", c.read || ""));
    tr.appendChild(element("td", c.feeds.length ? c.feeds.join(", ") : "nothing"));
    tbody.appendChild(tr);
  }
  $("columns").parentNode.hidden = report.columns.length === 0;
  $("found").hidden = false;
}

function showPreview(csvBytes) {
  const table = parseCsv(utf8.decode(csvBytes), PREVIEW_ROWS);
  const thead = $("contacts").querySelector("thead");
  const tbody = $("contacts").querySelector("tbody");
  thead.textContent = "";
  tbody.textContent = "";
  const head = element("tr");
  for (const name of table.header) {
    const th = element("th", name);
    th.scope = "col";
    head.appendChild(th);
  }
  thead.appendChild(head);
  for (const row of table.rows) {
    const tr = element("tr");
    for (const value of row) tr.appendChild(element("td", value));
    tbody.appendChild(tr);
  }
  $("count").textContent = table.count === 1 ? "1 contact." :
    table.count + " contacts" + (table.count > PREVIEW_ROWS ? "; the first " + PREVIEW_ROWS +
    " are shown." : ".");
  $("preview").hidden = false;
}

let current = null; // {name, file, head}
let chosenAt = 0; // when the file was taken, for the time to its archive

const baseName = (name) => name.replace(/\.[^.]*$/, "") || "contacts";
// A name for the in-memory file system: the file's own, without a directory.
const fsName = (name) => (name.replace(/[\/\\]/g, "_").replace(/^-/, "_") || "contacts.csv");

function isArchive(file) {
  const b = file.head;
  return /\.aba$/i.test(file.name) ||
    (b.length >= 4 && b[0] === 0 && b[1] === 1 && b[2] === 0x42 && b[3] === 0x41);
}

// -t NAME for both programs, where a page other than the default is chosen.
function codePageArgs() {
  const page = $("codepage").value;
  return page === CODE_PAGES[0][0] ? [] : ["-t", page];
}

function optionArgs() {
  const args = codePageArgs();
  const category = $("category").value;
  if (category !== "") args.push("-c", category);
  if (!$("keep").checked) args.push("-n");
  if ($("charset").value !== "") args.push("-e", $("charset").value);
  if ($("separator").value !== "") args.push("-d", $("separator").value);
  return args;
}

function startResult(text) {
  $("result").hidden = false;
  $("found").hidden = true;
  $("preview").hidden = true;
  clear("messages");
  clear("downloads");
  $("status").textContent = text;
}

function progressTo(size) {
  if (size <= PROGRESS_FROM) return undefined;
  const bar = $("progress");
  bar.value = 0;
  $("progress-box").hidden = false;
  // The list is read twice, to count and to convert: the bar is the two.
  let pass = 0;
  let last = 0;
  return (read) => {
    if (read < last) pass = Math.min(pass + 1, 1);
    last = read;
    bar.value = Math.min(99, Math.floor((100 * (pass * size + read)) / (2 * size)));
  };
}

async function convertList(file) {
  startResult("Converting " + file.name + "…");
  const input = fsName(file.name);
  const output = baseName(input) + ".aba";
  const args = ["--report=json", "-a", "-j", "1", ...optionArgs(), "--", input, output];
  const r = await run({ program: "csvbook", args, files: { [input]: file.file },
                        outputs: [output], watch: input }, progressTo(file.file.size));
  $("progress-box").hidden = true;
  let report = null;
  for (const line of lines(r.stdout)) {
    if (line.startsWith("{")) report = JSON.parse(line);
    else say(line, r.status === 0 ? "warning" : "error");
  }
  for (const line of lines(r.stderr)) say(line, r.status === 0 ? "warning" : "error");
  if (r.status !== 0 || !r.outputs[output]) {
    $("status").textContent = "No archive: " + file.name + " could not be converted.";
    return;
  }
  const archive = r.outputs[output];
  document.body.dataset.took = String(Math.round(r.took));  // the program's own time, in ms
  document.body.dataset.phases = [r.reading, r.writing, r.took].map(Math.round).join("/");
  $("status").textContent = "Converted: " + report.written + " contacts in " + output + ".";
  offerDownload("Download archive", output, archive, "application/octet-stream");
  // Milliseconds from the file taken to its archive offered.
  document.body.dataset.elapsed = String(Math.round(performance.now() - chosenAt));
  showFacts(report);
  const dump = await run({ program: "abadump", args: [...codePageArgs(), "-e", "UTF-8", output],
                           files: { [output]: archive } });
  if (dump.status === 0) showPreview(dump.stdout);
  else for (const line of lines(dump.stderr)) say(line, "error");
}

async function readArchive(file) {
  startResult("Reading " + file.name + "…");
  const input = fsName(file.name);
  const csv = await run({ program: "abadump", args: [...codePageArgs(), "-e", "UTF-8", "--", input],
                          files: { [input]: file.file } });
  if (csv.status !== 0) {
    for (const line of lines(csv.stderr)) say(line, "error");
    $("status").textContent = "No contacts: " + file.name + " could not be read.";
    return;
  }
  const cards = await run({ program: "abadump", args: [...codePageArgs(), "-V", "--", input],
                            files: { [input]: file.file } });
  for (const line of lines(cards.stderr)) say(line, cards.status === 0 ? "warning" : "error");
  $("status").textContent = "Read " + file.name + ".";
  if (cards.status === 0) offerDownload("Download vCard", baseName(input) + ".vcf", cards.stdout,
                                        "text/vcard");
  offerDownload("Download CSV", baseName(input) + ".csv", csv.stdout, "text/csv");
  showPreview(csv.stdout);
}

function convertCurrent() {
  if (!current) return;
  const archive = isArchive(current);
  // An archive takes only the code page its texts are in.
  $("options").hidden = false;
  $("list-options").hidden = archive;
  const work = archive ? readArchive(current) : convertList(current);
  work.catch((error) => {
    $("progress-box").hidden = true;
    say("The page failed: " + error.message, "error");
  }).finally(() => {
    // How many runs have ended, for whoever waits on the page (its tests).
    document.body.dataset.runs = String(Number(document.body.dataset.runs || 0) + 1);
  });
}

async function take(file) {
  if (!file) return;
  chosenAt = performance.now();
  // The page reads only the first bytes, which tell an archive; the worker
  // reads the whole file for each run.
  current = { name: file.name, file, head: new Uint8Array(await file.slice(0, 4).arrayBuffer()) };
  $("chosen").textContent = file.name + " (" + file.size.toLocaleString("en") + " bytes)";
  convertCurrent();
}

function setUp() {
  for (const name of CHARSETS) $("charset").appendChild(element("option", name));
  for (const [name, windows] of CODE_PAGES) {
    const option = element("option", name + " (" + windows + ")");
    option.value = name;
    $("codepage").appendChild(option);
  }
  $("file").addEventListener("change", () => {
    // Emptied once taken, so that choosing the same file again reads it again.
    take($("file").files[0]).finally(() => { $("file").value = ""; });
  });
  const drop = $("drop");
  drop.addEventListener("dragover", (e) => { e.preventDefault(); drop.classList.add("over"); });
  drop.addEventListener("dragleave", () => drop.classList.remove("over"));
  drop.addEventListener("drop", (e) => {
    e.preventDefault();
    drop.classList.remove("over");
    take(e.dataTransfer.files[0]);
  });
  for (const id of ["codepage", "charset", "separator", "keep"])
    $(id).addEventListener("change", convertCurrent);
  $("category").addEventListener("change", convertCurrent);
  $("again").addEventListener("click", convertCurrent);
}

setUp();
