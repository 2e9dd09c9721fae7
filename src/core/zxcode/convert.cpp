// ConvertFast: the whole fast-loading tape of a tape program.
#include <algorithm>

#include "zxcode/loader.h"
#include "zxcode/zxcode.h"

namespace vemo {

namespace {

constexpr int kMaxLoadedBlocks = 7;

void WarnShortened(Messages& msgs) { msgs.WarningOnce(text::kBlockOverrides); }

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
        msgs.Warning("stack below CLEAR is inside the loaded block");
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

}  // namespace

int ConvertFast(AudioSink& sink, Messages& msgs, ZxProgram& program, LoaderRequest& request,
                const OutputTarget& output) {
    msgs.Clear();
    ConversionSettings& s = sink.Settings();
    if (!TechniqueBuilt(s.Method, s.Muestras, s.SampleRate)) {
        msgs.Error("technique not available yet");
        return Code(Result::TechniqueNotBuilt);
    }
    if (program.SnapshotKind != 0) {
        msgs.Error("snapshots are not converted yet");
        return Code(Result::SnapshotNotBuilt);
    }
    if (s.BlockScheme != 1 && s.BlockScheme != 2) {
        // As-original loading is not built yet; nothing is written, as for
        // any scheme without a layout.
        msgs.Error("block scheme not available yet");
        return Code(Result::SchemeNotBuilt);
    }
    // Refused before anything is written. The call sequence has a slot per
    // selected block and every slot must get its block, or the routine would
    // wait forever on the Spectrum; the loader holds at most seven.
    const int selected = SelectedBlocks(program);
    if (selected == 0 && !program.SbbMode) {
        msgs.Error("no blocks selected");
        return Code(Result::NoBlocksSelected);
    }
    if (selected > kMaxLoadedBlocks && s.BlockScheme == 2 && !program.SbbMode) {
        msgs.Error(text::kMoreThanSeven);
        return Code(Result::TooManyBlocks);
    }
    const int opened = sink.Open(output);
    if (opened != 0) {
        msgs.Error(text::kOpeningOutput);
        return opened;
    }
    LoaderBuilder builder(s, program, request, msgs);  // prepares the routine: built, checked above
    // The machine stack grows down from the CLEAR address: above the block
    // limit ($FF3C below a routine at $FF3D) it would sit in the relocated
    // routine (the stub's copy overwrites it).
    if (request.LoaderClear > builder.Routine.Image().BlockLimit()) msgs.Warning(text::kClearOverrides);
    BlockEncoding enc = EncodingFor(s);
    enc.sbbMode = program.SbbMode;
    const int r = s.BlockScheme == 1 ? AllInOneBlock(sink, msgs, program, request, builder, enc)
                                     : ManyBlocks(sink, program, request, builder, enc);
    if (builder.Shortened) WarnShortened(msgs);
    const int closed = sink.Close();
    if (r != 0) return r;
    return closed != 0 ? ReportClose(msgs, closed) : 0;
}

}  // namespace vemo
