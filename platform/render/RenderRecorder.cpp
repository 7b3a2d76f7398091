/*
 * Holds one process-wide list of blit records behind an on/off switch. Turning the switch off only
 * stops new entries: those already kept stay readable until clear() empties the list.
 */
#include "platform/render/RenderRecorder.h"

namespace ds {

namespace {
bool g_recording = false;
std::vector<BlitRecord>& store() {
    static std::vector<BlitRecord> records;
    return records;
}
}  // namespace

void RenderRecorder::setRecording(bool recording) { g_recording = recording; }
bool RenderRecorder::recording() { return g_recording; }
void RenderRecorder::record(BlitRecord record) {
    if (g_recording) store().push_back(std::move(record));
}
const std::vector<BlitRecord>& RenderRecorder::blits() { return store(); }
void RenderRecorder::clear() { store().clear(); }

}  // namespace ds
