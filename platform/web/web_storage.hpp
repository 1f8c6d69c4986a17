#pragma once
// The device's folder in the browser: a folder of the in-memory file system backed by the page's
// IndexedDB (IDBFS). Open() loads what an earlier visit stored; after that every durable write
// (preferences, the pending credit) is copied back at once, so a reload or a closed tab finds
// it. Main thread only.
#include <string>

namespace WebStorage {
/// Mounts `folder` on IndexedDB and loads it; calls `ready(arg)` from the event loop once it is
/// there (also when the browser keeps no storage: the folder then lives for the visit only).
void Open(const std::string& folder, void (*ready)(void*), void* arg);
/// Copies the folder to IndexedDB; a call while a copy runs starts one more after it.
void Sync();
}  // namespace WebStorage
