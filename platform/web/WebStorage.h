#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ds {

/// The page's lasting storage: a folder of Emscripten's file system kept in the browser's
/// IndexedDB (IDBFS). The folder lives in memory while the game runs, so each change is copied
/// to IndexedDB by `sync()`: after every committed write of the preference store, and when the
/// page is hidden or left. One tab at a time owns the folder, through a Web Lock; a second tab
/// is told it does not save.
namespace WebStorage {

/// Takes the lock `lockName`, mounts `folder`, fills it from IndexedDB, then calls `ready(true)`.
/// Another tab holding the lock: `ready(false)` at once, and nothing is mounted (the game must
/// keep its saves in memory). A browser without Web Locks (a page not served from https or
/// localhost) saves without one. `ready` runs from the browser's event loop, after open returns.
void open(const std::string& folder, const std::string& lockName, std::function<void(bool saving)> ready);

/// Copies the folder to IndexedDB; calls while a copy runs are folded into one more copy after it.
void sync();

/// How many copies have reached IndexedDB (tests wait on it before a reload).
int syncedCount();

/// `listener` runs when the page is being left (pagehide), before the browser may drop it.
void onPageHide(std::function<void()> listener);

/// A line of text over the game, for what the player must know (the save moved aside, another
/// tab open). A lasting notice stays; another fades after some seconds.
void notice(std::string_view text, bool lasting);

}  // namespace WebStorage

}  // namespace ds
