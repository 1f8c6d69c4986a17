/*
 * Mounts the browser's stored folder and reports back through a C callback. Open keeps the
 * callback, then the script mounts the folder and starts the load; the end of the load, failed or
 * not, calls m3_web_storage_ready, which hooks Sync to later durable writes before it runs the
 * callback.
 */
#include "platform/web/web_storage.hpp"

#include <emscripten/emscripten.h>

#include "platform/system/durable_file.hpp"

namespace {
void (*g_ready)(void*) = nullptr;
void* g_readyArg = nullptr;

EM_JS(void, m3_web_storage_open, (const char* folder), {
    const path = UTF8ToString(folder);
    let made = "";
    for (const part of path.split("/").filter((p) => p)) {
        // Each level is made on its own, parents first: "/a/b" makes "/a", then "/a/b".
        made += "/" + part;
        try { FS.mkdir(made); } catch (e) { /* already there */ }
    }
    FS.mount(IDBFS, {}, path);
    FS.syncfs(true, (error) => {
        if (error) console.warn("match3: the stored data could not be loaded: " + error);
        _m3_web_storage_ready();
    });
});

EM_JS(void, m3_web_storage_sync, (), {
    // One copy at a time; what changed meanwhile goes in the next one.
    const s = Module.m3Storage || (Module.m3Storage = {running: false, again: false});
    if (s.running) { s.again = true; return; }
    s.running = true;
    const run = () => FS.syncfs(false, (error) => {
        if (error) console.warn("match3: the data could not be stored: " + error);
        if (s.again) { s.again = false; run(); } else { s.running = false; }
    });
    run();
});
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void m3_web_storage_ready() {
    // Hooked before the callback runs, so the first durable write made by the callback is already
    // copied.
    DurableFile::SetAfterChange(&WebStorage::Sync);
    if (g_ready) g_ready(g_readyArg);
}

namespace WebStorage {
void Open(const std::string& folder, void (*ready)(void*), void* arg) {
    g_ready = ready;
    g_readyArg = arg;
    m3_web_storage_open(folder.c_str());
}

void Sync() { m3_web_storage_sync(); }
}  // namespace WebStorage
