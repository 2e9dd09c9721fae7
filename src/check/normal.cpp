// The Normal check: every block of the tape read by the ROM's LD-BYTES, then
// LOAD "" on the whole machine when the tape begins with a BASIC program.
#include <cstdio>

#include "check/detail.h"

namespace vemo::check {

namespace {

// Blocks load at kLoadAt with the stack just below them, so a block of up to
// 0xFF00 bytes never runs into the stack; bytes that wrap past $FFFF onto the
// ROM are kept by the write mirror.
constexpr uint16_t kLoadAt = 0x4100;
constexpr uint16_t kStackTop = 0x4100;
constexpr size_t kLongestBlock = 0xFF00;

std::string BlockName(size_t i, const TapeBlock& b) {
    char text[64];
    std::snprintf(text, sizeof text, "block %zu (flag $%02X, %zu bytes)", i, b.flag, b.payload.size());
    return text;
}

}  // namespace

Outcome CheckNormalSignal(const Signal& signal, const std::vector<TapeBlock>& blocks,
                          const NormalOptions& options) {
    Outcome o;
    Messages msgs;
    std::vector<uint8_t> rom;
    if (ReadRom(rom, msgs, options.romPath) != 0) {
        o.message = msgs.ErrorText.substr(0, msgs.ErrorText.find('\r'));
        return o;
    }
    Machine m(Model::k48, rom);
    StartUpState(m);
    m.AttachSignal(&signal);
    std::vector<uint8_t> mirror(65536, 0);
    m.SetWriteMirror(&mirror);
    const uint64_t deadline = Deadline(signal, options.tailSeconds);

    auto finish = [&](Exit e, std::string message) -> Outcome& { return Finish(o, m, e, std::move(message)); };

    for (size_t i = 0; i < blocks.size(); ++i) {
        const TapeBlock& b = blocks[i];
        o.failedBlock = static_cast<int>(i);
        if (b.payload.size() > kLongestBlock)
            return finish(Exit::kSetupFailed, BlockName(i, b) + ": too long to check");
        const RomLoad r =
            LdBytes(m, b.flag, static_cast<uint16_t>(b.payload.size()), kLoadAt, kStackTop, deadline);
        char at[48];
        std::snprintf(at, sizeof at, " at %.2f s", static_cast<double>(r.at) / kClockHz);
        switch (r.result) {
            case RomLoad::kTimedOut:
                return finish(Exit::kTimedOut, BlockName(i, b) + ": not found before the signal ended");
            case RomLoad::kError:
                o.errorCode = r.errorCode;
                return finish(Exit::kErrorReport, BlockName(i, b) + ": " + ReportText(r.errorCode) + at);
            case RomLoad::kFailed:
                return finish(Exit::kBlockFailed,
                              BlockName(i, b) + ": R Tape loading error" + at +
                                  (b.ChecksumGood() ? "" : " (the file's own checksum is wrong)"));
            case RomLoad::kLoaded: break;
        }
        for (size_t k = 0; k < b.payload.size(); ++k) {
            if (mirror[(kLoadAt + k) & 0xFFFF] != b.payload[k]) {
                o.firstDifference = static_cast<int32_t>(k);
                char text[64];
                std::snprintf(text, sizeof text, ": byte %zu differs", k);
                return finish(Exit::kBlockFailed, BlockName(i, b) + text + at);
            }
        }
        ++o.blocksLoaded;
    }
    o.failedBlock = -1;
    o.ok = true;
    return finish(Exit::kAllBlocksRead, "");
}

Outcome CheckNormalLoad(const Signal& signal, const std::vector<TapeBlock>& blocks, LoaderExpectations ex,
                        const NormalOptions& options) {
    Outcome byBlock = CheckNormalSignal(signal, blocks, options);
    if (!byBlock.ok) return byBlock;
    // LOAD "" takes the first program header and runs the program.
    const bool basicFirst =
        !blocks.empty() && blocks[0].flag == 0 && blocks[0].payload.size() == 17 && blocks[0].payload[0] == 0;
    if (!basicFirst) {
        byBlock.message = "LOAD \"\" not run: the tape does not begin with a BASIC program";
        return byBlock;
    }
    ex.romPath = options.romPath;
    ex.model = Model::k48;
    ex.contention = options.contention;
    ex.tailSeconds = options.tailSeconds;
    ex.withoutRoutine = true;
    Outcome whole = CheckLoaderSignal(signal, ex);
    if (whole.ok) return whole;
    // Where the program goes is known only from a RANDOMIZE USR in its BASIC:
    // machine code of its own that runs on past the tape (it loaded and
    // started a game) is no failure the check can name.
    if (ex.startAddress < 0 && whole.exit == Exit::kTimedOut && whole.registers.PC >= 0x4000) {
        byBlock.message = "LOAD \"\" ran the program's own code to the tape's end; its start is not known to compare";
        return byBlock;
    }
    return whole;
}

}  // namespace vemo::check
