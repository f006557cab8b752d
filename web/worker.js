// The page's worker: runs csvbook or abadump, as emscripten built them, on
// files in an in-memory file system of their own, one run at a time.
//
// It is given {id, program, args, files, outputs, watch}: files are written
// before the run (name to bytes), and the run's outputs read back after it.
// A file named by watch reports how far it has been read, as
// {id, kind: "progress", read, size}; the run ends with
// {id, kind: "done", status, stdout, stderr, outputs, took}, its streams as
// bytes, took the milliseconds the program ran.
"use strict";

const programs = { csvbook: self.csvbook_module, abadump: self.abadump_module };
const compiled = {};

// Each module holds its WebAssembly as a data: URL; it is compiled once and
// instantiated afresh for each run, so that no run sees another's state.
function wasmOf(name) {
  if (!compiled[name]) {
    const text = programs[name].toString();
    const found = /wasmBinaryFile\s*=\s*"data:application\/octet-stream;base64,([^"]+)"/.exec(text);
    const raw = atob(found[1]);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    compiled[name] = WebAssembly.compile(bytes);
  }
  return compiled[name];
}

// Bytes written a byte at a time, kept in a buffer that doubles.
function byteSink() {
  let buf = new Uint8Array(1 << 16);
  let size = 0;
  return {
    put(b) {
      if (b === null || b === undefined) return;
      if (size === buf.length) {
        const bigger = new Uint8Array(buf.length * 2);
        bigger.set(buf);
        buf = bigger;
      }
      buf[size++] = b & 0xff;
    },
    bytes: () => buf.slice(0, size),
  };
}

// Every read of the file at path is told to report(position reached).
function watchReads(FS, path, report) {
  const node = FS.lookupPath(path).node;
  const ops = node.stream_ops;
  node.stream_ops = Object.assign({}, ops, {
    read(stream, buffer, offset, length, position) {
      const got = ops.read(stream, buffer, offset, length, position);
      report(position + got);
      return got;
    },
  });
}

// The in-memory file system grows a file past 1 MB by an eighth at a time,
// copying it each time: an archive written in chunks would be copied over
// and over. A file that grows takes `first` bytes at once (an archive is
// two to three times as large as its list), and one that outgrows them
// doubles. The file system keeps a file's first write as it came, so the
// file grows to `first` at its second.
function growByDoubling(MEMFS, first) {
  const expand = MEMFS.expandFileStorage;
  MEMFS.expandFileStorage = (node, wanted) => {
    const had = node.contents ? node.contents.length : 0;
    if (wanted <= had) return expand(node, wanted);
    const size = Math.max(wanted, had < first ? first : 2 * had);
    const ready = takeSpare(size);
    if (!ready) return expand(node, size);
    if (node.usedBytes > 0) ready.set(node.contents.subarray(0, node.usedBytes));
    node.contents = ready;
  };
}

// Memory that a program's run writes to for the first time costs as much
// as the writing: a buffer written over while the worker waits for a file
// takes the first large output that fits it, and another is made after
// the run.
const SPARE_SIZE = 64 << 20;
let spare = null;
function takeSpare(size) {
  // A small output is cheap to place anywhere, and is not worth 64 MB.
  if (!spare || size > spare.length || size < SPARE_SIZE / 16) return null;
  const taken = spare;
  spare = null;
  return taken;
}
function makeSpare() {
  if (spare) return;
  spare = new Uint8Array(SPARE_SIZE);
  spare.fill(1);
  spare.fill(0);
}

// A file's bytes as the file system holds them, without a copy: the run's
// instance is dropped once it has ended.
function bytesOf(FS, name) {
  const node = FS.lookupPath(name).node;
  return node.contents ? node.contents.subarray(0, node.usedBytes) : new Uint8Array(0);
}

// A fresh instance of a program, with its streams kept as bytes.
async function instantiate(name) {
  const module = await wasmOf(name);
  const streams = { stdout: byteSink(), stderr: byteSink(), status: null };
  const instance = await programs[name]({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((i) => receive(i, module));
      return {};
    },
    preRun: [(m) => m.FS.init(null, streams.stdout.put, streams.stderr.put)],
    onExit(code) {
      streams.status = code;
    },
    print() {},
    printErr() {},
  });
  return { instance, streams };
}

// Each run takes the instance made for it and has the next one made while
// the page looks at what it gave.
const ready = {};
function take(name) {
  const next = ready[name] || instantiate(name);
  ready[name] = next.then(() => instantiate(name));
  return next;
}

// A file's bytes: a File (or Blob) the page handed over is read here, so
// that the page neither reads nor copies it.
function bytesFrom(given) {
  if (ArrayBuffer.isView(given)) return given;
  return new Uint8Array(new FileReaderSync().readAsArrayBuffer(given));
}

async function run(job) {
  await warm;
  const { instance, streams } = await take(job.program);
  const { stdout, stderr } = streams;
  const FS = instance.FS;
  const began = performance.now();
  const files = {};
  for (const [name, given] of Object.entries(job.files)) files[name] = bytesFrom(given);
  const read = performance.now();
  const sizes = Object.values(files).map((bytes) => bytes.length);
  growByDoubling(FS.filesystems.MEMFS, 3 * Math.max(0, ...sizes) + (64 << 10));
  FS.mkdir("/run");
  FS.chdir("/run");
  // The file system keeps the bytes themselves, not a copy: they are the
  // run's alone.
  for (const [name, bytes] of Object.entries(files)) FS.writeFile(name, bytes, { canOwn: true });
  if (job.watch) {
    const size = files[job.watch].length;
    let told = -1;
    watchReads(FS, job.watch, (read) => {
      const step = Math.floor((100 * read) / Math.max(size, 1));
      if (step === told) return;
      told = step;
      postMessage({ id: job.id, kind: "progress", read, size });
    });
  }
  const started = performance.now();
  const returned = instance.callMain(job.args);
  const took = performance.now() - started;
  const outputs = {};
  for (const name of job.outputs || []) {
    try {
      outputs[name] = bytesOf(FS, name);
    } catch (e) {
      // A run that failed leaves no output.
    }
  }
  return {
    id: job.id,
    kind: "done",
    status: streams.status === null ? returned : streams.status,
    stdout: stdout.bytes(),
    stderr: stderr.bytes(),
    outputs,
    took,
    // Milliseconds spent reading the files handed over, and writing them.
    reading: read - began,
    writing: started - read,
  };
}

// WebAssembly runs first as it was compiled in haste, and is compiled
// again for speed where it runs long: a first conversion would be the
// slow one. A list converted while nothing waits, on an instance of its
// own, does that beforehand; what it writes goes nowhere.
function warmUp() {
  const rows = ["First Name,Last Name,Company,Business Phone,Mobile Phone,E-mail Address," +
                "Business Street,Business City,Notes"];
  for (let i = 0; i < 4000; ++i)
    rows.push(`Given${i},Family${i},"Firm ${i % 97}, Ltd",+1 555 ${1000 + i},+1 555 ${2000 + i},` +
              `p${i}@example.com,"${i} Main Street",Springfield,"Met in Zürich ${i % 50}"`);
  const list = new TextEncoder().encode(rows.join("\r\n") + "\r\n");
  return instantiate("csvbook").then(({ instance }) => {
    instance.FS.writeFile("/warm.csv", list, { canOwn: true });
    instance.callMain(["-a", "-j", "1", "/warm.csv", "/warm.aba"]);
  });
}
// Then an instance of each program is made for the first run.
const warm = warmUp().catch(() => {}).then(() => {
  for (const name of Object.keys(programs)) ready[name] = ready[name] || instantiate(name);
  makeSpare();
});

self.onmessage = (event) => {
  run(event.data).then(
    // The bytes are handed over, not copied.
    (done) => {
      postMessage(done, [done.stdout.buffer, done.stderr.buffer,
                         ...Object.values(done.outputs).map((o) => o.buffer)]);
      setTimeout(makeSpare, 0);
    },
    (error) => postMessage({ id: event.data.id, kind: "failed", reason: String(error) }),
  );
};
