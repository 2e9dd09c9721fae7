// The TAP walk of Normal conversion: every block byte for byte in ROM timing.
#include "bytes.h"
#include "zxwav/zxwav.h"

namespace vemo {

int EncodeTapNormal(AudioSink& sink, Messages& msgs, const uint8_t* data, size_t size) {
    const ByteView tap(data, size);
    size_t offset = 0;
    while (offset < size && !sink.Overflow()) {
        // A block whose length runs past the end of the file (or an empty
        // block, which has no flag) is a format error: nothing is read past
        // the buffer and no cut block is played as if it were whole.
        if (!tap.Has(offset, 2)) break;  // a lone trailing byte holds no block
        const uint16_t length = tap.U16(offset);
        const size_t body = offset + 2;
        if (length == 0 || !tap.Has(body, length)) {
            msgs.Error(text::kTapFormat);
            return Code(Result::BadFormat);
        }
        const uint8_t flag = tap.U8(body);
        if (flag == 0x00) EmitTone(sink, kPilotPulse, kHeaderPilotPulses);
        else if (flag == 0xFF) EmitTone(sink, kPilotPulse, kDataPilotPulses);
        else {
            msgs.Error(text::kTapFormat);
            return Code(Result::BadFormat);
        }
        EmitSyncPulses(sink, kSync1Pulse, kSync2Pulse);
        EmitDataBits(sink, kZeroPulse, kOnePulse, tap.At(body), length, 8);
        EmitPause(sink, kOnePulse, 1000);
        offset = body + length;
    }
    if (offset < size && !sink.Overflow()) {  // one byte left over: not a block
        msgs.Error(text::kTapFormat);
        return Code(Result::BadFormat);
    }
    return 0;
}

}  // namespace vemo
