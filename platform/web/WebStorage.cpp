/*
 * Mirrors an in-memory folder to the browser's IndexedDB and carries page events back into C++.
 * Opening stores the caller's callback and starts the JavaScript side, which takes the lock,
 * mounts and loads the folder, then calls the exported ready function. The copying state lives on
 * the JavaScript Module object, so a sync before opening does nothing and the copy count reads 0.
 */
#include "platform/web/WebStorage.h"

#include <string>
#include <utility>

#include <emscripten/emscripten.h>

#include "platform/core/Log.h"

namespace {

std::function<void(bool)> g_ready;
std::function<void()> g_pageHide;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void ds_web_storage_ready(int saving) {
    if (!g_ready) return;
    // Moved out and cleared before the call, so the callback runs once and a new open made inside
    // it keeps its own callback.
    auto ready = std::move(g_ready);
    g_ready = nullptr;
    ready(saving != 0);
}

EMSCRIPTEN_KEEPALIVE void ds_web_page_hide() {
    if (g_pageHide) g_pageHide();
}

}  // extern "C"

namespace {

EM_JS(void, ds_web_storage_open, (const char* folderPtr, const char* lockPtr), {
    var folder = UTF8ToString(folderPtr);
    var lockName = UTF8ToString(lockPtr);
    var state = Module.dsSave = { busy: false, again: false, synced: 0, saving: false, error: null };
    Module.dsSyncSave = function() {
        // False until the first load has finished: a copy before that would write the still empty
        // folder over the stored save.
        if (!state.saving) return;
        // Three calls during one copy set this flag once, so two copies run in all, the second
        // with the latest files.
        if (state.busy) { state.again = true; return; }
        state.busy = true;
        FS.syncfs(false, function(err) {
            state.busy = false;
            if (err) { state.error = String(err); console.error('save: cannot copy to IndexedDB: ' + err); }
            else state.synced++;
            if (state.again) { state.again = false; Module.dsSyncSave(); }
        });
    };
    window.addEventListener('pagehide', function() { _ds_web_page_hide(); });
    var mount = function() {
        // mkdir throws if the folder already exists, and the mount can go ahead then.
        try { FS.mkdir(folder); } catch (e) {}
        FS.mount(IDBFS, {}, folder);
        FS.syncfs(true, function(err) {
            if (err) console.error('save: cannot read IndexedDB (' + err + '); starting with an empty folder');
            state.saving = true;
            _ds_web_storage_ready(1);
        });
    };
    if (!(navigator.locks && navigator.locks.request)) {
        console.warn('save: no Web Locks here (not https or localhost); another tab could save over this one');
        mount();
        return;
    }
    navigator.locks.request(lockName, { ifAvailable: true }, function(lock) {
        // The lock is null when another tab holds it. Saving stays false, so later syncs return at
        // once.
        if (!lock) { _ds_web_storage_ready(0); return; }
        mount();
        // Held for as long as the page lives.
        return new Promise(function() {});
    }).catch(function(err) {
        console.warn('save: the lock failed (' + err + '); saving without it');
        mount();
    });
});

EM_JS(void, ds_web_storage_sync, (), {
    if (Module.dsSyncSave) Module.dsSyncSave();
});

EM_JS(int, ds_web_storage_synced, (), {
    return Module.dsSave ? Module.dsSave.synced : 0;
});

EM_JS(void, ds_web_notice, (const char* textPtr, int lasting), {
    var text = UTF8ToString(textPtr);
    var box = document.getElementById('notice');
    if (!box) return;
    var line = document.createElement('div');
    line.className = 'line';
    line.textContent = text;
    box.appendChild(line);
    if (!lasting) setTimeout(function() { line.remove(); }, 9000);
});

}  // namespace

namespace ds::WebStorage {

void open(const std::string& folder, const std::string& lockName, std::function<void(bool)> ready) {
    g_ready = std::move(ready);
    ds_web_storage_open(folder.c_str(), lockName.c_str());
}

void sync() { ds_web_storage_sync(); }

int syncedCount() { return ds_web_storage_synced(); }

void onPageHide(std::function<void()> listener) { g_pageHide = std::move(listener); }

void notice(std::string_view text, bool lasting) {
    // A string_view need not end in a zero byte, which UTF8ToString looks for.
    const std::string line(text);
    Log::info("notice: {}", line);
    ds_web_notice(line.c_str(), lasting ? 1 : 0);
}

}  // namespace ds::WebStorage
