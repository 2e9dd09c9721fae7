// The TZX walk of Normal conversion: every block that carries signal becomes
// standard-timing smooth pulses; blocks without signal are stepped over.
#include "bytes.h"
#include "tzx.h"
#include "zxwav/zxwav.h"

namespace vemo {

int EncodeTzxNormal(AudioSink& sink, Messages& msgs, const uint8_t* data, size_t size) {
    const ByteView v(data, size);
    size_t o = kTzxHeaderSize;  // the file header is not checked
    int result = 0;
    auto formatError = [&]() {
        msgs.Error(text::kTzxFormat);
        result = Code(Result::BadFormat);
    };
    while (o < size && !sink.Overflow()) {  // past the sink's limit nothing more is written
        const uint8_t id = v.U8(o);
        const uint64_t blockSize = TzxBlockSize(v, o);
        if (blockSize == 0) {  // an id the walk does not know (0x16, 0x23, ...)
            formatError();
            break;
        }
        if (id == 0x18 || id == 0x19) msgs.Warning("vemo can't read 0x18 0x19 tzx blocks");
        // A block whose fixed part or stated length runs past the end of the
        // file ends the walk as a format error; nothing past the buffer is read.
        if (!v.Has(o, blockSize)) {
            formatError();
            break;
        }
        switch (id) {
            case 0x10: {
                const uint16_t pause = v.U16(o + 1);
                const uint16_t len = v.U16(o + 3);
                const uint8_t flag = len ? v.U8(o + 5) : 0x01;
                if (flag == 0x00) EmitTone(sink, kPilotPulse, kHeaderPilotPulses);
                else if (flag == 0xFF) EmitTone(sink, kPilotPulse, kDataPilotPulses);
                else result = Code(Result::BadFormat);  // no pilot, no message; sync, data and pause follow
                EmitSyncPulses(sink, kSync1Pulse, kSync2Pulse);
                EmitDataBits(sink, kZeroPulse, kOnePulse, v.At(o + 5), len, 8);
                EmitPause(sink, kOnePulse, pause);
                break;
            }
            case 0x11: {
                const double one = v.U16(o + 9) * kTstateToSample;
                EmitTone(sink, v.U16(o + 1) * kTstateToSample, v.U16(o + 11));
                EmitSyncPulses(sink, v.U16(o + 3) * kTstateToSample, v.U16(o + 5) * kTstateToSample);
                EmitDataBits(sink, v.U16(o + 7) * kTstateToSample, one, v.At(o + 19), v.U24(o + 16),
                             v.U8(o + 13));
                EmitPause(sink, one, v.U16(o + 14));
                break;
            }
            case 0x12:
                EmitTone(sink, v.U16(o + 1) * kTstateToSample, v.U16(o + 3));
                break;
            case 0x13:
                EmitPulseSequence(sink, v.At(o + 2), v.U8(o + 1));
                break;
            case 0x14: {
                const double zero = v.U16(o + 1) * kTstateToSample;
                EmitDataBits(sink, zero, v.U16(o + 3) * kTstateToSample, v.At(o + 11), v.U24(o + 8), v.U8(o + 5));
                EmitPause(sink, zero, v.U16(o + 6));  // the edge cycle uses the 0-bit length here
                break;
            }
            case 0x15:
                EmitDirectRecording(sink, v.U16(o + 1), v.At(o + 9), v.U24(o + 6));
                EmitPause(sink, 18.9, v.U16(o + 3));  // 1500 T-states
                break;
            default:  // no signal: stepped over
                break;
        }
        o += static_cast<size_t>(blockSize);
    }
    EmitPause(sink, kOnePulse, 1000);
    return result;
}

}  // namespace vemo
