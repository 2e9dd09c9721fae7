// ConvertFast: the whole fast-loading tape of a tape program.
#include <algorithm>
#include <string>
#include <vector>

#include "rutinas_gen.h"
#include "zxcode/loader.h"
#include "zxcode/snapshot.h"
#include "zxcode/template_image.h"
#include "zxcode/zxcode.h"

namespace vemo {

namespace {

constexpr int kMaxLoadedBlocks = 7;
// Leader cycles before every block of as-original loading (0.9 s at 44100 Hz):
// time for the program's BASIC to run up to its next LOAD.
constexpr int kAsOriginalTone = 2500;

// Bytes the many-blocks scheme appends behind the routine: the stream loop,
// or the call sequence (a slot per selected block, at most eight).
int AppendedLength(const ZxProgram& program, const LoaderBuilder& b, int selected) {
    if (program.SbbMode) return static_cast<int>(b.Snippets.Stream.size());
    return b.Snippets.SequenceLength(selected);
}

// A selected BASIC block that loads more by itself waits, on the Spectrum,
// for blocks that the new tape does not carry; as-original loading is the
// scheme in which it loads them, where the technique offers it.
void WarnLoadingBasic(Messages& msgs, const ZxProgram& program, const ConversionSettings& s) {
    for (int i = 0; i < 10 && !(program.Blocks[static_cast<size_t>(i)].Type & 0x80); ++i) {
        const ZxBlock& b = program.Blocks[static_cast<size_t>(i)];
        if (b.Selected && b.Type == '0' && BasicLoadsMore(b)) {
            msgs.Warning(TechniqueOf(s.Method).Allows(kAsOriginal)
                             ? "the BASIC block loads more from tape and will wait for it: deselect it and give "
                               "USR, or choose As original loading, where its own LOADs load the blocks"
                             : "the BASIC block loads more from tape and will wait for it: deselect it, give USR");
            return;
        }
    }
}

// As-original loading: the BASIC block is the first one loaded, by the hook;
// every selected block after it by one of its rewritten LOADs, in turn.
struct OriginalLayout {
    int basic = -1;                 // the BASIC block's index
    std::vector<uint16_t> firsts;   // the first address of each block after it
    std::vector<int> order;         // the selected blocks, as sent
};

// Refuses, with a message and before anything is written, a tape whose BASIC
// cannot load the selected blocks itself.
int PlanAsOriginal(OriginalLayout& layout, const ZxProgram& program, const LoaderBuilder& b, Messages& msgs) {
    for (int i = 0; i < 10 && !b.BlockEnds(i); ++i) {
        const ZxBlock& blk = program.Blocks[static_cast<size_t>(i)];
        if (!blk.Selected) continue;
        if (blk.Type == '0') {
            if (layout.basic >= 0) {
                msgs.Error("as original loading runs one BASIC block: select only the first");
                return Code(Result::CannotRewrite);
            }
            if (!layout.order.empty()) {
                msgs.Error("as original loading starts with the BASIC block: deselect the blocks before it");
                return Code(Result::CannotRewrite);
            }
            layout.basic = i;
        } else {
            layout.firsts.push_back(blk.Start);
        }
        layout.order.push_back(i);
    }
    const ZxBlock& basic = program.Blocks[static_cast<size_t>(layout.basic)];
    const uint32_t lines = std::min<uint32_t>(basic.ProgramLength, basic.Length);
    std::vector<uint8_t> text(basic.Data, basic.Data + lines);
    const int loads = RewriteLoads(text.data(), lines);
    const int blocks = static_cast<int>(layout.firsts.size());
    if (blocks > 0 && loads == 0) {
        msgs.Error("the BASIC block has no LOAD statement to rewrite: choose another block scheme");
        return Code(Result::CannotRewrite);
    }
    ZxBlock rewritten = basic;
    rewritten.Data = text.data();
    rewritten.Length = static_cast<uint16_t>(lines);
    if (BasicLoadsMore(rewritten)) {
        msgs.Error("the BASIC block loads from tape in a way that cannot be rewritten (machine code, or a LOAD "
                   "inside a statement): choose another block scheme");
        return Code(Result::CannotRewrite);
    }
    if (!b.AsOriginalFits(blocks)) {
        msgs.Error(text::kMoreThanSeven);
        return Code(Result::TooManyBlocks);
    }
    if (loads != blocks)
        msgs.Warning("the BASIC block has " + std::to_string(loads) + " LOAD statements and " +
                     std::to_string(blocks) + " blocks are selected after it: its LOADs take them in turn");
    return 0;
}

int SelectedBlocks(const ZxProgram& program) {
    int n = 0;
    for (int i = 0; i < 10 && !(program.Blocks[static_cast<size_t>(i)].Type & 0x80); ++i)
        if (program.Blocks[static_cast<size_t>(i)].Selected) ++n;
    return n;
}

int AllInOneBlock(AudioSink& sink, Messages& msgs, ZxProgram& program, LoaderRequest& request,
                  LoaderBuilder& b, BlockEncoding enc) {
    b.GatherBlocks();
    // The routine returns (or a BASIC tail does) through the machine stack
    // just below CLEAR; loading over it loses the way back. A stack moved
    // there after the load is not in the way.
    const uint32_t stackLow = request.LoaderClear > 64 ? request.LoaderClear - 64u : 0u;
    if (!b.Plan.move && stackLow < b.Highest && request.LoaderClear >= b.Lowest)
        msgs.Warning("stack below CLEAR is inside the loaded block");
    b.BuildLoaderLine();
    enc.symbolOrder = b.Ranking.Order;
    b.SetEndPage(b.EndPage);
    b.SetStubStart(static_cast<uint16_t>(b.Lowest - 1));
    if (b.Plan.move)
        b.SetExitJump(b.AppendFrameMove(request.LoaderUsr));
    else if (request.LoaderUsr == 0)
        b.SetExitRet();
    else
        b.SetExitJump(request.LoaderUsr);
    b.AppendBasicShrink();
    b.FinishLoaderProgram(sink);
    b.ApplyPokes();
    EncodeDataBlock(sink, enc, program.Image.data() + b.Lowest, static_cast<uint16_t>(b.Lowest),
                    static_cast<uint16_t>(b.Highest - b.Lowest));
    return 0;
}

int ManyBlocks(AudioSink& sink, ZxProgram& program, LoaderRequest& request, LoaderBuilder& b,
               BlockEncoding enc) {
    const ConversionSettings& s = sink.Settings();
    if (!program.SbbMode) b.BuildCallSequence();
    b.BuildLoaderLine();
    enc.symbolOrder = b.Ranking.Order;
    // Where the call sequence's last RET goes: the program, or the frame
    // move, which then jumps there.
    const uint16_t finalReturn = request.LoaderUsr != 0 ? request.LoaderUsr : kNoUsrReturn;
    b.SetStubJump(b.AppendedAddress());
    if (s.CheckLoadErrors)
        b.SetExitChecked();
    else
        b.SetExitRet();
    if (program.SbbMode) {
        b.SetStubStart(finalReturn);
        b.RemoveExitEi();
        b.SetExitRet();
        b.AppendStreamLoop();
    } else {
        b.AppendCallSequence();
        b.SetStubStart(b.Plan.move ? b.AppendFrameMove(finalReturn) : finalReturn);
        b.AppendBasicShrink();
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

// As-original loading: the loader line's hook loads the BASIC block, with
// its LOADs rewritten, and returns through its tail into BASIC, which runs
// the program's own loader; each rewritten LOAD loads the next block through
// the printer channel. A tone before every block gives BASIC the time to
// get to its next LOAD. POKEs are not made: the program's BASIC runs on.
int AsOriginal(AudioSink& sink, ZxProgram& program, LoaderBuilder& b, const OriginalLayout& layout,
               BlockEncoding enc) {
    const ConversionSettings& s = sink.Settings();
    b.BuildCallSequence();  // the BASIC block and its tail in the image
    const ZxBlock& basic = program.Blocks[static_cast<size_t>(layout.basic)];
    RewriteLoads(program.Image.data() + kProgAddress, std::min<uint32_t>(basic.ProgramLength, basic.Length));
    b.BuildLoaderLine();
    enc.symbolOrder = b.Ranking.Order;
    b.SetStubStart(static_cast<uint16_t>(kProgAddress - 1));
    b.SetStubJump(b.AppendAsOriginal(layout.firsts, static_cast<uint16_t>(kProgAddress + basic.Length)));
    if (s.CheckLoadErrors)
        b.SetExitChecked();
    else
        b.SetExitRet();
    b.FinishLoaderProgram(sink);
    for (int i : layout.order) {
        const ZxBlock& blk = program.Blocks[static_cast<size_t>(i)];
        {
            const uint8_t w = sink.WaveForm();
            SquarePulses square(sink, w == 1 || w == 3 || w == 6);
            EmitHiSpeedLeader(sink, kAsOriginalTone);
        }
        if (blk.Type == '0')
            EncodeDataBlock(sink, enc, program.Image.data() + kProgAddress, kProgAddress,
                            static_cast<uint16_t>(blk.Length + kBasicTailSize));
        else
            EncodeDataBlock(sink, enc, blk.Data, blk.Start, blk.Length);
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
    BlockEncoding bank = enc;
    bank.fullBank = true;
    for (int k = 1; k <= 6; ++k)
        if (active[static_cast<size_t>(k)])
            EncodeDataBlock(sink, bank, memory.Bank(banks[static_cast<size_t>(k)]), 0xC000, 0x4000);
    return 0;
}

// Names the technique asked for and every one that is built, with the
// settings that choose it, so that a user can pick one that converts.
// HiSpeed techniques list the speeds their routine is tuned for.
std::string NotBuiltMessage(const ConversionSettings& s) {
    auto speeds = [](int method, int rate) {
        std::vector<size_t> built;
        for (size_t i = 0; i < kSpeedCodes.size(); ++i)
            if (TechniqueOf(method).offers.Offers(kSpeedCodes[i].code) &&
                TechniqueBuilt(method, kSpeedCodes[i].code, rate))
                built.push_back(i);
        std::string list;
        if (built.size() > 2 && built.back() - built.front() + 1 == built.size())
            return SpeedLabel(kSpeedCodes[built.front()].code) + " to " + SpeedLabel(kSpeedCodes[built.back()].code);
        for (size_t i : built) list += (list.empty() ? "" : " ") + SpeedLabel(kSpeedCodes[i].code);
        return list;
    };
    const Technique& asked = TechniqueOf(s.Method);
    const bool hiSpeed = static_cast<int>(asked.method) < kFirstMoreMethod;
    std::string text = std::string("technique ") + asked.listName;
    if (hiSpeed) text += " at " + SpeedLabel(s.Muestras) + " samples per bit";
    text += " is not available yet; available: Normal (Conversor=0)";
    for (const Technique& t : kTechniques) {
        const int k = static_cast<int>(t.method);
        if (k < kFirstMoreMethod) {
            const std::string list = speeds(k, s.SampleRate);
            if (!list.empty())
                text += std::string(", ") + t.listName + " (Conversor=1 MetodoHI=" + std::to_string(k) + ") at " +
                        list + " samples per bit";
        } else if (TechniqueBuilt(k, s.Muestras, 48000)) {
            text += std::string(", ") + t.listName + " (Conversor=2 MetodoMA=" + std::to_string(k - kFirstMoreMethod) +
                    ")";
        }
    }
    return text;
}

// Closes the sink; a write that failed is reported.
int Closed(AudioSink& sink, Messages& msgs, int r) {
    const int closed = sink.Close();
    if (r != 0) return r;
    return closed != 0 ? ReportClose(msgs, sink, closed) : 0;
}

}  // namespace

int RefuseUnloadable(const ZxProgram& program, const ConversionSettings& s, const LoaderRequest& request,
                     Messages& msgs) {
    // A snapshot's blocks have a layout of their own (PlanSnapshot).
    if (program.SnapshotKind != 0) return 0;
    // Where the technique's routine starts; $FF3C, the highest address a
    // program may use, while the technique is not built.
    const TemplateImage* image = TemplateOf(SelectTemplate(s.Method, s.Muestras, s.SampleRate)).image;
    const uint32_t blockLimit = image ? image->BlockLimit() : kHighestProgramAddress;
    const uint32_t rangeEnd = image ? image->rangeEnd : kHighestProgramAddress;
    bool code = program.SbbMode;
    bool headerless = false, leftOut = false;
    for (int i = 0; i < kMaxBlocks && !(program.Blocks[static_cast<size_t>(i)].Type & 0x80); ++i) {
        const ZxBlock& b = program.Blocks[static_cast<size_t>(i)];
        if (!b.Selected) {
            leftOut = true;
            headerless = headerless || b.Type == '5';
            continue;
        }
        if (i >= 10) {  // the layouts take the first ten entries
            msgs.Error(text::kMoreThanSeven);
            return Code(Result::TooManyBlocks);
        }
        if (b.Type == '3') code = true;
        // Writes to the ROM are lost: the block would not be there.
        if (b.Type != '0' && b.Start < 0x4000) {
            msgs.Error("block loads below 16384, into the ROM");
            return Code(Result::CannotLoad);
        }
        // The routine lives at the top of memory: what reaches it would be
        // cut off (the layouts stop blocks below it, as its template says).
        const uint32_t end = b.Start + uint32_t{b.Length} + (b.Type == '0' ? kBasicTailSize : 0);
        const bool cut = request.BlockScheme == kOneBlock ? end > rangeEnd : !program.SbbMode && end > blockLimit;
        if (cut) {
            msgs.Error(text::kBlockOverrides);
            return Code(Result::CannotLoad);
        }
    }
    // One block sends everything from the lowest start: a block below a BASIC
    // block brings the system variables with it, the image's, over those of
    // the BASIC that is running the loader line and must then run the
    // program (it would end as if it had only checked the line's syntax).
    if (request.BlockScheme == kOneBlock) {
        bool basic = false, below = false;
        for (int i = 0; i < kMaxBlocks && !(program.Blocks[static_cast<size_t>(i)].Type & 0x80); ++i) {
            const ZxBlock& b = program.Blocks[static_cast<size_t>(i)];
            if (!b.Selected) continue;
            basic = basic || b.Type == '0';
            below = below || (b.Type != '0' && b.Start < kProgAddress);
        }
        if (basic && below) {
            msgs.Error("one block cannot hand over to the BASIC block when a block loads below it: "
                       "choose many blocks, or deselect the BASIC block and give USR");
            return Code(Result::CannotLoad);
        }
    }
    // A BASIC loader alone, while the program's code stays behind, would load
    // and then wait for a tape that never comes.
    if (!code && leftOut) {
        msgs.Error(headerless ? "the program's code is in blocks without header, which fast conversion "
                                "does not carry (Normal conversion does)"
                              : "no code block selected");
        return Code(Result::NoBlocksSelected);
    }
    return 0;
}

int ConvertFast(AudioSink& sink, Messages& msgs, ZxProgram& program, LoaderRequest& request,
                const OutputTarget& output) {
    msgs.Clear();
    const ConversionSettings& s = sink.Settings();
    uint8_t scheme = request.BlockScheme;
    if (!TechniqueBuilt(s.Method, s.Muestras, s.SampleRate)) {
        msgs.Error(NotBuiltMessage(s));
        return Code(Result::TechniqueNotBuilt);
    }
    if (program.SnapshotKind != 0) {
        // Planned before anything is written: a routine placed too low leaves
        // no room for the saved range.
        RoutineBuffer routine;
        PrepareRoutine(routine, s.Method, s.Muestras, s.SampleRate);
        SnapshotPlan plan;
        if (const int planned = PlanSnapshot(plan, program, routine.Image(), msgs); planned != 0) return planned;
        const int opened = sink.Open(output);
        if (opened != 0) {
            msgs.Error(text::kOpeningOutput);
            return opened;
        }
        LoaderBuilder builder(s, program, request, msgs);
        // BASIC runs CLEAR and USR with the stack below CLEAR while the stub
        // copies the routine; the snapshot sets its own stack after. A CLEAR
        // the line cannot run, or whose stack lies where the copy goes, is
        // moved right below the copy: far above the line, so CLEAR and USR
        // have all the room they need, and clear of the copy (on a 48K in the
        // saved range, which block 0 does not load over).
        const uint32_t lowest = builder.LowestClear(plan.is128 ? SnapshotTailSize() : 0);
        const uint32_t clear = request.LoaderClear;
        const bool stackInCopy = clear > plan.copyLow && clear - 64u < plan.copyHigh;
        const uint16_t below = static_cast<uint16_t>(plan.copyLow - 1u);
        if (s.Cargador && (clear < lowest || stackInCopy)) {
            msgs.Warning("CLEAR " + std::to_string(clear) + (clear < lowest ? " raised to " : " moved to ") +
                         std::to_string(below) +
                         (clear < lowest ? ": the loader needs it" : ": its stack is where the loader routine goes"));
            request.LoaderClear = below;
        }
        const int r = Snapshot(sink, program, request, builder, plan, EncodingFor(s));
        return Closed(sink, msgs, r);
    }
    // As-original loading needs the program's BASIC: without it (or for a
    // stream) the blocks load as the technique's other scheme loads them, as
    // the window picks it.
    if (scheme == kAsOriginal) {
        bool basic = false;
        for (int i = 0; i < 10 && !(program.Blocks[static_cast<size_t>(i)].Type & 0x80); ++i)
            basic = basic || (program.Blocks[static_cast<size_t>(i)].Selected &&
                              program.Blocks[static_cast<size_t>(i)].Type == '0');
        if (!basic || program.SbbMode) {
            ConversionSettings other = s;
            other.Bloques = kManyBlocks;
            request.BlockScheme = scheme = DeriveBlockScheme(other);
        }
    }
    // Refused before anything is written. The call sequence has a slot per
    // selected block and every slot must get its block, or the routine would
    // wait forever on the Spectrum; the loader holds at most seven.
    const int selected = SelectedBlocks(program);
    if (selected == 0 && !program.SbbMode) {
        msgs.Error("no blocks selected");
        return Code(Result::NoBlocksSelected);
    }
    if (selected > kMaxLoadedBlocks && scheme != kOneBlock && !program.SbbMode) {
        msgs.Error(text::kMoreThanSeven);
        return Code(Result::TooManyBlocks);
    }
    if (const int refused = RefuseUnloadable(program, s, request, msgs); refused != 0) return refused;
    LoaderBuilder builder(s, program, request, msgs);  // prepares the routine: built, checked above
    OriginalLayout layout;
    const bool original = scheme == kAsOriginal;
    if (original)
        if (const int refused = PlanAsOriginal(layout, program, builder, msgs); refused != 0) return refused;
    // A CLEAR the loader line cannot run stops the load with report M (or 4);
    // a lower one is run at a free place and the stack moved there after the
    // load (ClearPlan). Refused, before anything is written, where that
    // cannot be done. As original, the program's BASIC runs its own CLEAR:
    // the line's only has to run and keep its stack clear of the blocks.
    const ClearPlan& plan =
        original ? builder.PlanAsOriginalClear(
                       LoaderBuilder::AsOriginalLength(static_cast<int>(layout.firsts.size())))
                 : builder.PlanClear(scheme == kOneBlock ? 0 : AppendedLength(program, builder, selected));
    if (plan.lowest == kNoClearWorks) {
        msgs.Error("CLEAR " + std::to_string(request.LoaderClear) +
                   " too low for the loader, and the blocks leave no room for its stack");
        return Code(Result::ClearTooLow);
    }
    if (plan.lowest != 0) {
        msgs.Error("CLEAR " + std::to_string(request.LoaderClear) + " too low for the loader: the lowest is " +
                   std::to_string(plan.lowest));
        return Code(Result::ClearTooLow);
    }
    // The code appended behind the routine (the calls of the many-blocks
    // scheme, the stream loop, the frame move) must be copied below $10000
    // with it, or the Spectrum would run into the ROM instead.
    const int appended = (scheme == kOneBlock ? 0 : AppendedLength(program, builder, selected)) +
                         (plan.move ? static_cast<int>(rutinas::frame_move::image.size) : 0);
    if (!original && !builder.AppendedFits(appended)) {
        msgs.Error("the loader routine and the code behind it do not fit below 65536: choose one block, "
                   "fewer blocks or another technique");
        return Code(Result::CannotLoad);
    }
    if ((program.SbbMode || (original && program.Clear == 0)) && plan.lineClear != request.LoaderClear)
        msgs.Warning("CLEAR " + std::to_string(request.LoaderClear) + " raised to " + std::to_string(plan.lineClear) +
                     ": the loader needs it");
    if (original) {
        if (request.PokeTable[0].Address != 0) msgs.Warning("POKEs are not made with As original loading");
    } else {
        WarnLoadingBasic(msgs, program, s);
    }
    const int opened = sink.Open(output);
    if (opened != 0) {
        msgs.Error(text::kOpeningOutput);
        return opened;
    }
    // The machine stack grows down from the CLEAR address: above the block
    // limit ($FF3C below a routine at $FF3D) it would sit in the relocated
    // routine (the stub's copy overwrites it).
    if (request.LoaderClear > builder.Routine.Image().BlockLimit()) msgs.Warning(text::kClearOverrides);
    BlockEncoding enc = EncodingFor(s);
    enc.sbbMode = program.SbbMode;
    int r = original            ? AsOriginal(sink, program, builder, layout, enc)
            : scheme == kOneBlock ? AllInOneBlock(sink, msgs, program, request, builder, enc)
                                  : ManyBlocks(sink, program, request, builder, enc);
    // RefuseUnloadable keeps every block below the routine; should a layout
    // still have cut one, the tape is not the program and is no success.
    if (r == 0 && builder.Shortened) {
        msgs.Error(text::kBlockOverrides);
        r = Code(Result::CannotLoad);
    }
    return Closed(sink, msgs, r);
}

}  // namespace vemo
