// ConvertFast: the whole fast-loading tape of a tape program or a snapshot.
#include <algorithm>

#include "zxcode/loader.h"
#include "zxcode/snapshot.h"
#include "zxcode/zxcode.h"

namespace vemo {

namespace {

constexpr int kMaxLoadedBlocks = 7;

void WarnShortened(Messages& msgs) {
    const std::string text = "block overrides address $ff3c\r\n";
    if (msgs.WarningText.find(text) == std::string::npos) msgs.Warning(text);
}

int SelectedBlocks(const ZxProgram& program) {
    int n = 0;
    for (int i = 0; i < 10 && !(program.Blocks[static_cast<size_t>(i)].Type & 0x80); ++i)
        if (program.Blocks[static_cast<size_t>(i)].Selected) ++n;
    return n;
}

int AllInOneBlock(AudioSink& sink, Messages& msgs, ZxProgram& program, LoaderRequest& request,
                  LoaderBuilder& b, const BlockEncoding& enc) {
    b.GatherBlocks();
    // The routine returns (or a BASIC tail does) through the machine stack
    // just below CLEAR; loading over it loses the way back.
    const uint32_t stackLow = request.LoaderClear > 64 ? request.LoaderClear - 64u : 0u;
    if (stackLow < b.Highest && request.LoaderClear >= b.Lowest)
        msgs.Warning("stack below CLEAR is inside the loaded block\r\n");
    b.BuildLoaderLine();
    b.SetEndPage(b.EndPage);
    b.SetStubStart(static_cast<uint16_t>(b.Lowest - 1));
    if (request.LoaderUsr == 0)
        b.SetExitRet();
    else
        b.SetExitJump(request.LoaderUsr);
    b.FinishLoaderProgram(sink);
    b.ApplyPokes();
    EncodeDataBlock(sink, enc, program.Image.data() + b.Lowest, static_cast<uint16_t>(b.Lowest),
                    static_cast<uint16_t>(b.Highest - b.Lowest));
    return 0;
}

int ManyBlocks(AudioSink& sink, ZxProgram& program, LoaderRequest& request, LoaderBuilder& b,
               const BlockEncoding& enc) {
    const ConversionSettings& s = sink.Settings();
    if (!program.SbbMode) b.BuildCallSequence();
    b.BuildLoaderLine();
    b.SetStubStart(request.LoaderUsr != 0 ? request.LoaderUsr : kNoUsrReturn);
    b.SetStubJump(b.AppendedAddress());
    if (s.CheckLoadErrors)
        b.SetExitChecked();
    else
        b.SetExitRet();
    if (program.SbbMode) {
        b.RemoveExitEi();
        b.SetExitRet();
        b.AppendStreamLoop();
    } else {
        b.AppendCallSequence();
    }
    b.FinishLoaderProgram(sink);
    for (int i = 0; i < 10 && !b.BlockEnds(i); ++i) {
        const ZxBlock& blk = program.Blocks[static_cast<size_t>(i)];
        if (!blk.Selected) continue;
        uint32_t address = blk.Start, length = blk.Length;
        if (blk.Type == '0') {
            address = kProgAddress;
            length += kBasicTailSize;
        } else if (blk.Data) {
            std::copy_n(blk.Data, std::min<uint32_t>(length, 65536 - address),
                        program.Image.begin() + address);
        }
        length = std::min<uint32_t>(length, 65536 - address);
        b.ApplyPokes();
        EncodeDataBlock(sink, enc, program.Image.data() + address, static_cast<uint16_t>(address),
                        static_cast<uint16_t>(length));
    }
    return 0;
}

// A snapshot: the loader line (48K: the routine in place, its exit a jump to
// the restore engine; 128K: relocated, with the page-loading tail), then
// block 0 from $4000 and, for 128K, each loaded bank at $C000.
int Snapshot(AudioSink& sink, ZxProgram& program, LoaderRequest& request, LoaderBuilder& b,
             const SnapshotPlan& plan, const BlockEncoding& enc) {
    // Bank blocks 1..6: loaded when the reader found the bank and the user
    // kept it; bank 7 always in the shadow-screen case, where it carries the
    // engine. The others are cleared on the Spectrum.
    std::array<int, 7> banks{};
    std::array<bool, 7> active{};
    if (plan.is128)
        for (int k = 1; k <= 6; ++k) {
            banks[static_cast<size_t>(k)] = BankOfBlock(program, k);
            active[static_cast<size_t>(k)] =
                banks[static_cast<size_t>(k)] >= 0 &&
                ((program.Paging.Steps[static_cast<size_t>(k)].Active &&
                  program.Blocks[static_cast<size_t>(k)].Selected) ||
                 (plan.shadow && banks[static_cast<size_t>(k)] == 7));
        }
    b.BuildLoaderLine();
    if (plan.is128)
        RelocateLoaderFor128K(b, plan, program, banks, active);
    else
        PatchLoaderFor48K(b, plan);
    b.FinishLoaderProgram(sink);
    SnapshotMemory memory(program, request.PokeTable);
    ArrangeSnapshotMemory(memory, plan, program);
    // The routine starts listening after the tail has cleared the banks it
    // does not load: the first leader lasts that much longer.
    int cleared = 0;
    for (size_t k = 1; k < banks.size(); ++k)
        if (banks[k] >= 0 && !active[k]) ++cleared;
    if (cleared > 0) EmitHiSpeedLeader(sink, ClearingLeaderCycles(cleared, sink.Settings().SampleRate));
    EncodeDataBlock(sink, enc, program.MemoryImage(), 0x4000, static_cast<uint16_t>(plan.blockEnd - 0x4000));
    for (int k = 1; k <= 6; ++k)
        if (active[static_cast<size_t>(k)])
            EncodeDataBlock(sink, enc, memory.Bank(banks[static_cast<size_t>(k)]), 0xC000, 0x4000);
    return 0;
}

}  // namespace

int ConvertFast(AudioSink& sink, Messages& msgs, ZxProgram& program, LoaderRequest& request,
                const OutputTarget& output) {
    msgs.Clear();
    ConversionSettings& s = sink.Settings();
    if (!TechniqueBuilt(s.Method, s.Muestras, s.SampleRate)) {
        msgs.Error("technique not available yet\r\n");
        return -13;
    }
    if (program.SnapshotKind != 0) {
        // Planned before anything is written: a routine placed too low leaves
        // no room for the saved range.
        RoutineBuffer routine;
        PrepareRoutine(routine, s.Method, s.Muestras, s.SampleRate);
        SnapshotPlan plan;
        if (PlanSnapshot(plan, program, routine.Image(), msgs) != 0) return -16;
        const int opened = sink.Open(output);
        if (opened != 0) {
            msgs.Error("error opening output file\r\n");
            return opened;
        }
        LoaderBuilder builder(s, program, request, msgs);
        const int r = Snapshot(sink, program, request, builder, plan, EncodingFor(s));
        const int closed = sink.Close();
        return r != 0 ? r : closed;
    }
    if (s.BlockScheme != 1 && s.BlockScheme != 2) {
        // As-original loading is not built yet; nothing is written, as for
        // any scheme without a layout.
        msgs.Error("block scheme not available yet\r\n");
        return -15;
    }
    // Refused before anything is written. The call sequence has a slot per
    // selected block and every slot must get its block, or the routine would
    // wait forever on the Spectrum; the loader holds at most seven.
    const int selected = SelectedBlocks(program);
    if (selected == 0 && !program.SbbMode) {
        msgs.Error("no blocks selected\r\n");
        return -11;
    }
    if (selected > kMaxLoadedBlocks && s.BlockScheme == 2 && !program.SbbMode) {
        msgs.Error("more than 7 seven blocks\r\n");
        return -10;
    }
    const int opened = sink.Open(output);
    if (opened != 0) {
        msgs.Error("error opening output file\r\n");
        return opened;
    }
    LoaderBuilder builder(s, program, request, msgs);  // prepares the routine: built, checked above
    // The machine stack grows down from the CLEAR address: above the block
    // limit ($FF3C below a routine at $FF3D) it would sit in the relocated
    // routine (the stub's copy overwrites it).
    if (request.LoaderClear > builder.Routine.Image().BlockLimit()) msgs.Warning("CLEAR overirdes $ff3c\r\n");
    BlockEncoding enc = EncodingFor(s);
    enc.sbbMode = program.SbbMode;
    const int r = s.BlockScheme == 1 ? AllInOneBlock(sink, msgs, program, request, builder, enc)
                                     : ManyBlocks(sink, program, request, builder, enc);
    if (builder.Shortened) WarnShortened(msgs);
    const int closed = sink.Close();
    return r != 0 ? r : closed;
}

}  // namespace vemo
