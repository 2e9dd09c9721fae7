// The TZX walk of Normal conversion: every block that carries signal becomes
// standard-timing smooth pulses; blocks without signal are stepped over.
#include "bytes.h"
#include "zxwav/zxwav.h"

namespace vemo {

namespace {

// Size of a block that is stepped over (from its id byte to the next block),
// or 0 for an id this walk does not know.
size_t SkipSize(const ByteView& v, size_t o, uint8_t id) {
    switch (id) {
        case 0x18: case 0x19: return 5 + static_cast<size_t>(v.U32(o + 1));
        case 0x20: return 3;
        case 0x21: return 2 + v.U8(o + 1);
        case 0x22: return 1;
        case 0x24: return 3;
        case 0x25: return 1;
        case 0x26: return 3 + 2 * static_cast<size_t>(v.U16(o + 1));
        case 0x27: return 1;
        case 0x28: return 3 + static_cast<size_t>(v.U16(o + 1));
        case 0x2A: return 5;
        case 0x2B: return 6;
        case 0x30: return 2 + v.U8(o + 1);
        case 0x31: return 3 + v.U8(o + 2);
        case 0x32: return 3 + static_cast<size_t>(v.U16(o + 1));
        case 0x33: return 2 + 3 * static_cast<size_t>(v.U8(o + 1));
        case 0x34: return 9;
        case 0x35: return 21 + static_cast<size_t>(v.U32(o + 17));
        case 0x40: return 5 + static_cast<size_t>(v.U24(o + 2));
        case 0x5A: return 10;
        default: return 0;
    }
}

// Bytes of the fixed part that must be present before a block's length can be read.
size_t FixedPart(uint8_t id) {
    switch (id) {
        case 0x10: return 5;
        case 0x11: return 19;
        case 0x12: return 5;
        case 0x13: return 2;
        case 0x14: return 11;
        case 0x15: return 9;
        case 0x18: case 0x19: return 5;
        case 0x21: case 0x30: return 2;
        case 0x26: case 0x28: case 0x32: return 3;
        case 0x31: return 3;
        case 0x33: return 2;
        case 0x35: return 21;
        case 0x40: return 5;
        default: return 1;
    }
}

}  // namespace

int EncodeTzxNormal(AudioSink& sink, Messages& msgs, const uint8_t* data, size_t size) {
    const ByteView v(data, size);
    size_t o = 10;  // past the TZX file header, which is not checked
    int result = 0;
    auto formatError = [&]() {
        msgs.Error("error .tzx file format\r\n");
        result = -5;
    };
    while (o < size) {
        const uint8_t id = v.U8(o);
        // A block whose fixed part or stated length runs past the end of the
        // file ends the walk as a format error; nothing past the buffer is read.
        if (!v.Has(o, FixedPart(id))) {
            formatError();
            break;
        }
        size_t blockSize = 0;
        switch (id) {
            case 0x10: {
                const uint16_t pause = v.U16(o + 1);
                const uint16_t len = v.U16(o + 3);
                blockSize = 5 + static_cast<size_t>(len);
                if (!v.Has(o, blockSize)) break;
                const uint8_t flag = len ? v.U8(o + 5) : 0x01;
                if (flag == 0x00) EmitTone(sink, kPilotPulse, kHeaderPilotPulses);
                else if (flag == 0xFF) EmitTone(sink, kPilotPulse, kDataPilotPulses);
                else result = -5;  // no pilot, no message; sync, data and pause follow
                EmitSyncPulses(sink, kSync1Pulse, kSync2Pulse);
                EmitDataBits(sink, kZeroPulse, kOnePulse, v.At(o + 5), len, 8);
                EmitPause(sink, kOnePulse, pause);
                break;
            }
            case 0x11: {
                const uint32_t len = v.U24(o + 16);
                blockSize = 19 + static_cast<size_t>(len);
                if (!v.Has(o, blockSize)) break;
                const double one = v.U16(o + 9) * kTstateToSample;
                EmitTone(sink, v.U16(o + 1) * kTstateToSample, v.U16(o + 11));
                EmitSyncPulses(sink, v.U16(o + 3) * kTstateToSample, v.U16(o + 5) * kTstateToSample);
                EmitDataBits(sink, v.U16(o + 7) * kTstateToSample, one, v.At(o + 19), len, v.U8(o + 13));
                EmitPause(sink, one, v.U16(o + 14));
                break;
            }
            case 0x12:
                blockSize = 5;
                EmitTone(sink, v.U16(o + 1) * kTstateToSample, v.U16(o + 3));
                break;
            case 0x13: {
                const uint8_t count = v.U8(o + 1);
                blockSize = 2 + 2 * static_cast<size_t>(count);
                if (!v.Has(o, blockSize)) break;
                EmitPulseSequence(sink, v.At(o + 2), count);
                break;
            }
            case 0x14: {
                const uint32_t len = v.U24(o + 8);
                blockSize = 11 + static_cast<size_t>(len);
                if (!v.Has(o, blockSize)) break;
                const double zero = v.U16(o + 1) * kTstateToSample;
                EmitDataBits(sink, zero, v.U16(o + 3) * kTstateToSample, v.At(o + 11), len, v.U8(o + 5));
                EmitPause(sink, zero, v.U16(o + 6));  // the edge cycle uses the 0-bit length here
                break;
            }
            case 0x15: {
                const uint32_t len = v.U24(o + 6);
                blockSize = 9 + static_cast<size_t>(len);
                if (!v.Has(o, blockSize)) break;
                EmitDirectRecording(sink, v.U16(o + 1), v.At(o + 9), len);
                EmitPause(sink, 18.9, v.U16(o + 3));  // 1500 T-states
                break;
            }
            case 0x18:
            case 0x19:
                blockSize = SkipSize(v, o, id);
                msgs.Warning("vemo can't read 0x18 0x19 tzx blocks\r\n");
                break;
            default:
                blockSize = SkipSize(v, o, id);
                if (blockSize == 0) {  // an id the walk does not know (0x16, 0x23, ...)
                    formatError();
                    EmitPause(sink, kOnePulse, 1000);
                    return result;
                }
                break;
        }
        if (!v.Has(o, blockSize)) {
            formatError();
            break;
        }
        o += blockSize;
    }
    EmitPause(sink, kOnePulse, 1000);
    return result;
}

}  // namespace vemo
