// The page's worker as node runs it: worker.js and the two modules in a
// context of their own that looks like a worker's, driven as the page
// drives it, by messages.
"use strict";
const fs = require("fs");
const path = require("path");
const vm = require("vm");

// A worker made of the module files and worker.js, as the page makes one.
function makeWorker(buildDir, sourceDir) {
  const pending = new Map();
  const context = {
    console, atob, WebAssembly, TextDecoder, TextEncoder, performance, crypto: globalThis.crypto,
    setTimeout, clearTimeout, location: { href: "blob:null/worker" },
    importScripts() {},
    postMessage(message) {
      const p = pending.get(message.id);
      if (!p) return;
      if (message.kind === "progress") return p.progress.push(message);
      pending.delete(message.id);
      message.kind === "done" ? p.resolve(Object.assign(message, { progress: p.progress }))
                              : p.reject(new Error(message.reason));
    },
  };
  context.self = context;
  vm.createContext(context);
  for (const file of [path.join(buildDir, "csvbook.js"), path.join(buildDir, "abadump.js")])
    vm.runInContext(fs.readFileSync(file, "utf8"), context, { filename: file });
  vm.runInContext("self.csvbook_module = csvbook_module; self.abadump_module = abadump_module;",
                  context);
  const worker = path.join(sourceDir, "web", "worker.js");
  vm.runInContext(fs.readFileSync(worker, "utf8"), context, { filename: worker });
  let next = 0;
  return (job) => new Promise((resolve, reject) => {
    const id = ++next;
    pending.set(id, { resolve, reject, progress: [] });
    context.onmessage({ data: Object.assign({ id }, job) });
  });
}

module.exports = { makeWorker };
