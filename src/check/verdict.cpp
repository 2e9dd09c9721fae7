// What a person is told about a check, and the expectations of a fast
// conversion as the user edited it: shared by the command line and the window.
#include <cstdio>

#include "check/check.h"
#include "settings/settings.h"
#include "zxcode/routines.h"
#include "zxcode/snapshot.h"
#include "zxcode/zxcode.h"
#include "zxfiles/readers.h"

namespace vemo::check {

void ExpectationsFromRequest(const ZxProgram& program, const LoaderRequest& request, LoaderExpectations& ex) {
    ExpectationsFromProgram(program, request.LoaderUsr, ex);
    // As original, the BASIC is loaded with its LOADs rewritten, and no POKE
    // is made.
    if (request.BlockScheme == kAsOriginal) {
        for (ExpectedBlock& b : ex.blocks)
            if (b.address == kProgAddress) RewriteLoads(b.bytes.data(), static_cast<uint32_t>(b.bytes.size()));
        return;
    }
    // POKEs change what the loaded memory must hold.
    for (const Poke& p : request.PokeTable) {
        if (p.Address == 0) break;
        for (ExpectedBlock& b : ex.blocks) {
            const long off = long{p.Address} - b.address;
            if (off >= 0 && off < static_cast<long>(b.bytes.size())) b.bytes[static_cast<size_t>(off)] = p.Value;
        }
    }
}

namespace {

// The processor state a snapshot's record holds (see kSnapshotRegistersSize),
// as the program finds it: a RETN record's PC is the word on its stack.
Registers SnapshotState(const ZxProgram& p, SnapshotMemory& memory) {
    const auto& r = p.SnapshotRegisters;
    auto word = [&](int at) { return static_cast<uint16_t>(r[at] | r[at + 1] << 8); };
    Registers g;
    g.HL_ = word(0);
    g.DE_ = word(2);
    g.BC_ = word(4);
    g.AF_ = word(6);
    g.IY = word(8);
    g.IX = word(10);
    g.HL = word(12);
    g.DE = word(14);
    g.IM = r[16] == zxfiles::ModeByte(0) ? 0 : r[16] == zxfiles::ModeByte(2) ? 2 : 1;
    g.IFF1 = g.IFF2 = (r[17] & 0x80) ? 1 : 0;
    g.R = r[18];
    g.I = r[19];
    g.BC = word(20);
    g.AF = word(22);
    g.SP = word(24);
    if (r[26] == 0xED) {
        g.PC = static_cast<uint16_t>(memory.At(g.SP) | memory.At(static_cast<uint16_t>(g.SP + 1)) << 8);
        g.SP = static_cast<uint16_t>(g.SP + 2);
    } else {
        g.PC = word(27);
    }
    return g;
}

}  // namespace

int ExpectationsFromSnapshot(const ZxProgram& program, const LoaderRequest& request, const ConversionSettings& s,
                             LoaderExpectations& ex, Messages& msgs) {
    RoutineBuffer routine;
    if (PrepareRoutine(routine, s.Method, s.Muestras, s.SampleRate) != 0) {
        msgs.Error("the technique has no loader routine at this speed");
        return -1;
    }
    SnapshotPlan plan;
    if (PlanSnapshot(plan, program, routine.Image(), msgs) != 0) return -1;
    SnapshotMemory memory(program, request.PokeTable);
    ex.model = plan.is128 ? Model::k128 : Model::k48;
    ex.compareRegisters = true;
    ex.registers = SnapshotState(program, memory);
    ex.startAddress = ex.registers.PC;
    // A 128K bank the user left out is cleared by the loader.
    std::array<bool, 8> cleared{};
    if (plan.is128)
        for (int k = 1; k <= 6 && k < kMaxBlocks; ++k) {
            const int bank = BankOfBlock(program, k);
            if (bank >= 0 && !program.Blocks[static_cast<size_t>(k)].Selected) cleared[static_cast<size_t>(bank)] = true;
        }
    ex.blocks.clear();
    for (int bank = 0; bank < 8; ++bank) {
        if (!plan.is128 && bank != 5 && bank != 2 && bank != 0) continue;
        // Runs of bytes between the gaps the restore leaves.
        std::vector<bool> gap(kBankBytes, false);
        for (const RestoreGap& g : plan.gaps)
            if (g.bank == bank)
                for (int i = g.offset; i < g.offset + g.length && i < kBankBytes; ++i) gap[static_cast<size_t>(i)] = true;
        const uint8_t* bytes = memory.Bank(bank);
        for (int i = 0; i < kBankBytes;) {
            if (gap[static_cast<size_t>(i)]) {
                ++i;
                continue;
            }
            int j = i;
            while (j < kBankBytes && !gap[static_cast<size_t>(j)]) ++j;
            ExpectedBlock b;
            b.bank = bank;
            b.address = static_cast<uint16_t>(i);
            if (cleared[static_cast<size_t>(bank)])
                b.bytes.assign(static_cast<size_t>(j - i), 0);
            else
                b.bytes.assign(bytes + i, bytes + j);
            ex.blocks.push_back(std::move(b));
            i = j;
        }
    }
    return 0;
}

std::string InPlainWords(const Outcome& o) {
    if (!o.ok) return "Does not load: " + o.message;
    char text[96];
    switch (o.exit) {
        case Exit::kReachedStart:
            std::snprintf(text, sizeof text, "Loads in %.1f s: the program starts", o.seconds);
            break;
        case Exit::kReturnedToBasic:
            std::snprintf(text, sizeof text, "Loads in %.1f s, back in BASIC", o.seconds);
            break;
        default:
            std::snprintf(text, sizeof text, "Loads in %.1f s: every block read", o.seconds);
            break;
    }
    return text;
}

}  // namespace vemo::check
