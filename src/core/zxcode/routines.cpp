// Loading a template into the routine buffer, and the tuning for a speed.
#include "zxcode/routines.h"

#include <algorithm>
#include <cstring>

namespace vemo {

int LoadTemplate(RoutineBuffer& buffer, const TemplateRow& row) {
    if (!row.image) return -1;
    const TemplateImage& t = *row.image;
    // Zeroing first keeps a shorter template from inheriting bytes left by one loaded earlier.
    buffer.Bytes.fill(0);
    // The copy is capped at the buffer's size, so a larger image is cut short.
    std::memcpy(buffer.Bytes.data(), t.bytes, static_cast<size_t>(std::min(t.size, kRoutineBufferSize)));
    buffer.Loaded = &row;
    buffer.EndPagePos = t.endPage;
    buffer.TunePosA = t.tuneA;
    buffer.TunePosB = t.tuneB;
    buffer.ExitPos = t.exit;
    buffer.RoutineLength = t.length;
    return 0;
}

int PrepareRoutine(RoutineBuffer& buffer, int method, int code, int sampleRate) {
    const TemplateRow& row = TemplateOf(SelectTemplate(method, code, sampleRate));
    if (LoadTemplate(buffer, row) != 0) return -1;
    // Tuning patches the bytes just loaded, so it must follow the load; a row without a tune
    // function keeps its bytes as assembled.
    if (row.tune) row.tune(buffer, Tuning{code, sampleRate});
    return 0;
}

}  // namespace vemo
