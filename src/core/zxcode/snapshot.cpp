// Snapshot loading: the plan of where things go, the working memory, the
// restore engine and record, the 48K exit and the 128K relocation and tail.
#include "zxcode/snapshot.h"

#include <algorithm>
#include <cstring>

#include "bytes.h"
#include "restore_gen.h"
#include "zxcode/loader.h"
#include "zxcode/routines.h"

namespace vemo {

namespace eng = rutinas::restore;
namespace tail = rutinas::page_tail;

namespace {

// A 128K snapshot's loader runs a quarter of the address space lower: the
// banks it loads at $C000 replace the pages a 48K routine lives in.
constexpr uint32_t kRelocation = 0x4000;
// Where the shadow-screen frame goes when it cannot go below the snapshot's
// SP: the end of the first screen's attributes, not shown while the second
// screen is.
constexpr uint32_t kFallbackFrame = 0x5B00 - eng::FRAME_SIZE;
constexpr uint16_t kRecordSp = 24, kRecordFinal = 26;
constexpr uint8_t kOpJp = 0xC3, kOpPrefixEd = 0xED;
// The bank-7 copy of the record and engine is $8000 above bank 5's.
constexpr uint16_t kShadowOffset = 0x8000;

int BankAt(uint32_t address, int paged) {
    if (address < 0x4000 || address > 0xFFFF) return -1;
    if (address < 0x8000) return 5;
    if (address < 0xC000) return 2;
    return paged;
}

void AddGap(std::vector<RestoreGap>& gaps, uint32_t from, uint32_t length, int paged) {
    while (length > 0) {
        const int bank = BankAt(from, paged);
        const uint32_t inBank = 0x4000 - (from & 0x3FFF);
        const uint32_t n = std::min(length, inBank);
        if (bank >= 0) gaps.push_back({bank, static_cast<uint16_t>(from & 0x3FFF), static_cast<uint16_t>(n)});
        from += n;
        length -= n;
    }
}

uint16_t RecordWord(const ZxProgram& p, int offset) {
    return static_cast<uint16_t>(p.SnapshotRegisters[static_cast<size_t>(offset)] |
                                 p.SnapshotRegisters[static_cast<size_t>(offset + 1)] << 8);
}

bool InterruptsEnabled(const ZxProgram& p) { return (p.SnapshotRegisters[17] & 0x80) != 0; }
bool EndsWithRetn(const ZxProgram& p) { return p.SnapshotRegisters[kRecordFinal] == kOpPrefixEd; }


int StubByte(const TemplateImage& t, const char* label) { return *t.Symbol(label) - *t.Symbol("stub"); }

}  // namespace

void RelocateRoutine(uint8_t* code, const TemplateImage& t) {
    for (int i = 0; i < t.pageByteCount; ++i) {
        uint8_t& page = code[t.pageBytes[i]];
        page = static_cast<uint8_t>(page - (kRelocation >> 8));
    }
}

int ClearingLeaderCycles(int banks, int sampleRate) {
    // The clear runs in contended RAM (the REM) and may write to a contended
    // bank: while the screen is fetched each step can wait about as long
    // again. Twice the uncontended time covers it.
    const double seconds = 2.0 * banks * tail::CLEAR_STEPS * tail::CLEAR_STEP_T / 3500000.0;
    return static_cast<int>(seconds * sampleRate / 16) + 1;
}

int BankOfBlock(const ZxProgram& program, int block) {
    const ZxBlock& b = program.Blocks[static_cast<size_t>(block)];
    if (b.Type & 0x80 || !b.Data) return -1;
    if (program.Image.size() == 65536 && b.Data == program.MemoryImage() + 2 * kBankBytes) return 7;
    for (int n = 0; n < 8; ++n)
        if (program.MemoryBanks.size() >= 8u * kBankBytes && b.Data == program.Bank(n)) return n;
    return -1;
}

StubCopy PlanStubCopy(const TemplateImage& t, bool is128) {
    constexpr uint32_t kUsrC = 0xE5;  // USR 23781 enters with BC = 23781
    StubCopy c;
    const uint32_t body = static_cast<uint32_t>(t.length - kStubSize);
    const uint32_t run = is128 ? t.runAddress - kRelocation : t.runAddress;
    c.pages = t.copyPages;
    if (is128) {
        c.pages = 0;
        while (c.pages * 256u + kUsrC < body) ++c.pages;
    }
    c.count = c.pages * 256u + kUsrC;
    const uint32_t top = is128 ? 0xC000 : 0x10000;
    const uint32_t shift = is128 && run + c.count > top ? run + c.count - top : 0;
    c.dest = run - shift;
    c.source = kRoutineAddress + kStubSize - shift;
    return c;
}

int SnapshotTailSize() { return tail::TAIL_SIZE; }

uint16_t RestoreEngineAddress(const ZxProgram& program) {
    const bool shadow = program.SnapshotKind == 2 && (program.Port7FFD & 0x08);
    return static_cast<uint16_t>(eng::engine + (shadow ? kShadowOffset : 0));
}

bool RefusesA128KSnapshot(const TemplateImage& t) {
    return t.Symbol("FIXED_PAGE").has_value();
}

int PlanSnapshot(SnapshotPlan& plan, const ZxProgram& p, const TemplateImage& t, Messages& msgs) {
    plan = SnapshotPlan{};
    plan.is128 = p.SnapshotKind == 2;
    // A routine tied to its page (FIXED_PAGE) cannot run relocated below the
    // banks a 128K snapshot loads at $C000.
    if (plan.is128 && RefusesA128KSnapshot(t)) {
        msgs.Error(text::kSnapshot128Fixed);
        return Code(Result::CannotLoad);
    }
    plan.shadow = plan.is128 && (p.Port7FFD & 0x08);
    // The first block stops at the routine's page (or where the template
    // says); a 128K loader keeps its page loader and stack below the
    // relocated routine, inside the range the engine puts back.
    const uint32_t from48 = static_cast<uint32_t>(t.Symbol("SNAPSHOT_FROM").value_or(t.runAddress & 0xFF00));
    uint32_t from = from48, top = 0x10000;
    if (plan.is128) {
        from = from48 - kRelocation;
        top = 0xC000;
        const std::optional<int> at = t.Symbol("PAGE_LOADER");
        plan.loaderAt = static_cast<uint16_t>(at ? *at - static_cast<int>(kRelocation)
                                                 : t.runAddress - static_cast<int>(kRelocation) - tail::LOADER_SIZE);
        const uint32_t stackLow = plan.loaderAt - 2u;
        if (stackLow < from) from = stackLow & 0xFF00;
    }
    const StubCopy copy = PlanStubCopy(t, plan.is128);
    plan.copyLow = copy.dest;
    plan.copyHigh = std::min<uint32_t>(copy.dest + copy.count, 0x10000);
    plan.savedFrom = static_cast<uint16_t>(from);
    plan.blockEnd = plan.savedFrom;
    plan.savedLength = static_cast<uint16_t>(top - from);
    const uint16_t base = plan.shadow ? kShadowOffset : 0;
    plan.record = static_cast<uint16_t>(eng::record + base);
    plan.engine = static_cast<uint16_t>(eng::engine + base);
    const uint32_t screenStart = plan.shadow ? 0xC000 : 0x4000;
    if (from < 0x4000 || plan.record < screenStart + plan.savedLength) {
        msgs.Error(text::kSnapshotNoRoom);
        return Code(Result::SnapshotNoRoom);
    }
    plan.saveArea = static_cast<uint16_t>(plan.record - plan.savedLength);
    const int paged = p.Port7FFD & 7;
    const uint32_t engineEnd = eng::engine_end + base;
    // In the shadow case the gap is in bank 7, which BankAt only finds when
    // bank 7 is the one paged: name it directly.
    if (plan.shadow)
        plan.gaps.push_back({7, static_cast<uint16_t>(plan.saveArea & 0x3FFF),
                             static_cast<uint16_t>(engineEnd - plan.saveArea)});
    else
        AddGap(plan.gaps, plan.saveArea, engineEnd - plan.saveArea, paged);

    const uint32_t sp = RecordWord(p, kRecordSp) == 0 ? 0x10000 : RecordWord(p, kRecordSp);
    if (plan.shadow) {
        plan.rFetches = eng::R_FETCHES_SHADOW;
        // The frame must run from RAM that is the same before and after the
        // final switch: banks 5 and 2, or bank 7 when the snapshot pages it
        // at $C000 (then clear of the engine's own bytes there). Below SP is
        // free stack; elsewhere the frame costs 15 bytes of the snapshot.
        const uint32_t below = sp - eng::FRAME_SIZE;
        const bool lowRam = sp >= 0x4000u + eng::FRAME_SIZE && sp <= 0xC000;
        const bool bank7 = sp >= 0xC000u + eng::FRAME_SIZE && paged == 7 &&
                           (sp <= plan.saveArea || below >= engineEnd);
        plan.frameAt = lowRam || bank7 ? below : kFallbackFrame;
        plan.frameBank = BankAt(plan.frameAt, paged);
        AddGap(plan.gaps, plan.frameAt, eng::FRAME_SIZE, paged);
    } else {
        plan.rFetches = eng::R_FETCHES;
        if (EndsWithRetn(p)) {
            // RETN reads its return address at SP when the engine is done: it
            // must not lie in the bytes the engine itself took.
            bool inGap = false;
            for (uint32_t a : {sp, sp + 1})
                for (const RestoreGap& g : plan.gaps)
                    if (BankAt(a, paged) == g.bank && (a & 0x3FFF) >= g.offset &&
                        (a & 0x3FFF) < g.offset + g.length)
                        inGap = true;
            if (inGap) {
                plan.retnAsJump = true;
            } else {
                plan.rFetches = static_cast<uint8_t>(plan.rFetches + 1);  // RETN is prefixed
            }
        }
    }
    return 0;
}

SnapshotMemory::SnapshotMemory(const ZxProgram& program, const std::array<Poke, kMaxPokes + 1>& pokes)
    : banks(program.MemoryBanks), paged(program.Port7FFD & 7) {
    banks.resize(8 * static_cast<size_t>(kBankBytes), 0);
    for (const Poke& p : pokes) {
        if (p.Address == 0) break;
        if (p.Address >= 0x4000) At(p.Address) = p.Value;
    }
}

uint8_t& SnapshotMemory::At(uint32_t address) {
    static uint8_t rom;  // a write below $4000 lands in ROM: nowhere
    const int bank = BankAt(address, paged);
    if (bank < 0) return rom;
    return Bank(bank)[address & 0x3FFF];
}

void ArrangeSnapshotMemory(SnapshotMemory& mem, const SnapshotPlan& plan, ZxProgram& program) {
    const auto& regs = program.SnapshotRegisters;
    std::array<uint8_t, kSnapshotRegistersSize> record = regs;
    if (plan.retnAsJump) {
        const uint16_t sp = RecordWord(program, kRecordSp);
        const uint16_t pc = static_cast<uint16_t>(mem.At(sp) | mem.At(sp + 1u) << 8);
        StoreLE16(&record[kRecordSp], static_cast<uint16_t>(sp + 2));
        record[kRecordFinal] = kOpJp;
        StoreLE16(&record[kRecordFinal + 1], pc);
    }
    // R runs on for rFetches fetches after the engine sets it; bit 7 stays.
    const uint8_t r = regs[18];
    record[18] = static_cast<uint8_t>(((r - plan.rFetches) & 0x7F) | (r & 0x80));

    // The frame first: when it falls into the saved range it travels with it.
    if (plan.shadow) {
        std::array<uint8_t, eng::FRAME_SIZE> frame{};
        std::memcpy(frame.data(), &eng::kBytes[eng::frame - eng::origin], frame.size());
        auto at = [](int label) { return static_cast<size_t>(label - eng::frame); };
        std::memcpy(&frame[at(eng::frame_bc)], &record[20], 2);
        std::memcpy(&frame[at(eng::frame_sp)], &record[kRecordSp], 2);
        frame[at(eng::frame_ei)] = InterruptsEnabled(program) ? eng::OP_EI : eng::OP_DI;
        if (record[kRecordFinal] == kOpJp)
            std::memcpy(&frame[at(eng::frame_final)], &record[kRecordFinal], 3);
        else
            frame[at(eng::frame_final)] = eng::OP_RET;  // the PC is on the snapshot's stack
        std::memcpy(&frame[at(eng::frame_af)], &record[22], 2);
        for (size_t i = 0; i < frame.size(); ++i) mem.At(plan.frameAt + static_cast<uint32_t>(i)) = frame[i];
    }

    const int home = plan.shadow ? 7 : 5;
    uint8_t* bank = mem.Bank(home);
    const uint16_t screen = plan.shadow ? 0xC000 : 0x4000;
    for (uint32_t i = 0; i < plan.savedLength; ++i)
        bank[plan.saveArea - screen + i] = mem.At(plan.savedFrom + i);
    std::memcpy(&bank[plan.record - screen], record.data(), record.size());

    uint8_t* engine = &bank[plan.engine - screen];
    const size_t engineSize = static_cast<size_t>(eng::engine_end - eng::engine);
    std::memcpy(engine, &eng::kBytes[eng::engine - eng::origin], engineSize);
    auto patch = [&](int label) { return engine + (label - eng::engine); };
    StoreLE16(patch(eng::save_home), plan.savedFrom);
    StoreLE16(patch(eng::save_area), plan.saveArea);
    StoreLE16(patch(eng::save_length), plan.savedLength);
    StoreLE16(patch(eng::rec_sp), plan.record + kRecordSp);
    StoreLE16(patch(eng::rec_sp_di), plan.record + kRecordSp);
    std::memcpy(patch(eng::final_copy), &record[kRecordFinal], 3);
    if (plan.shadow) {
        const size_t n = static_cast<size_t>(eng::shadow_ending_end - eng::shadow_ending);
        uint8_t* ending = patch(eng::after_r);
        std::memcpy(ending, &eng::kBytes[eng::shadow_ending - eng::origin], n);
        auto at = [&](int label) { return ending + (label - eng::shadow_ending); };
        *at(eng::shadow_port) = program.Port7FFD;
        StoreLE16(at(eng::shadow_sp), plan.frameAt + static_cast<uint32_t>(eng::frame_af - eng::frame));
        StoreLE16(at(eng::shadow_frame), plan.frameAt);
    }

    if (program.Image.size() != 65536) program.Image.assign(65536, 0);
    uint8_t* image = program.MemoryImage();
    std::memcpy(image, mem.Bank(5), kBankBytes);
    std::memcpy(image + kBankBytes, mem.Bank(2), kBankBytes);
    std::memcpy(image + 2 * kBankBytes, mem.Bank(plan.is128 ? 7 : mem.paged), kBankBytes);
}

void PatchLoaderFor48K(LoaderBuilder& b, const SnapshotPlan& plan) {
    b.SetEndPage(static_cast<uint8_t>(((plan.blockEnd - 1u) >> 8) + 1));
    b.SetStubStart(0x3FFF);
    b.RemoveExitEi();  // interrupts stay off until the engine decides
    b.SetExitJump(plan.engine);
}

void RelocateLoaderFor128K(LoaderBuilder& b, const SnapshotPlan& plan, const ZxProgram& program,
                           const std::array<int, 7>& banks, const std::array<bool, 7>& active) {
    RoutineBuffer& r = b.Routine;
    const TemplateImage& t = r.Image();
    const int length = r.RoutineLength;

    RelocateRoutine(&b.RoutineLineByte(0), t);
    // The exit: LD BC,$7FFD; RET in place of EI; JP: no interrupts, and the
    // tail gets BC ready for its next switch.
    const uint8_t exitBytes[4] = {0x01, 0xFD, 0x7F, 0xC9};
    for (int i = 0; i < 4; ++i) b.RoutineLineByte(r.ExitPos - 1 + i) = exitBytes[i];
    const uint8_t endPage = static_cast<uint8_t>(((plan.blockEnd - 1u) >> 8) + 1);
    b.SetEndPage(endPage);

    const uint16_t run = static_cast<uint16_t>(t.runAddress - kRelocation);
    const StubCopy copy = PlanStubCopy(t, true);
    StoreLE16(&b.RoutineLineByte(StubByte(t, "stub_src_operand")), copy.source);
    StoreLE16(&b.RoutineLineByte(StubByte(t, "stub_dest_operand")), copy.dest);
    b.RoutineLineByte(StubByte(t, "stub_pages_operand")) = static_cast<uint8_t>(copy.pages);

    // The tail, where it lies in the REM and where its loader part goes.
    const uint16_t tailRem = static_cast<uint16_t>(kRoutineAddress + length);
    b.SetStubJump(tailRem);
    std::array<uint8_t, tail::TAIL_SIZE> tailCode{};
    std::memcpy(tailCode.data(), tail::kBytes, tailCode.size());
    auto at = [&](int label) { return &tailCode[static_cast<size_t>(label - tail::origin)]; };
    auto inRem = [&](int label) { return static_cast<uint16_t>(tailRem + (label - tail::origin)); };
    auto inLoader = [&](int label) { return static_cast<uint16_t>(plan.loaderAt + (label - tail::loader)); };
    StoreLE16(at(tail::tail_src), inRem(tail::loader));
    StoreLE16(at(tail::tail_dest), plan.loaderAt);
    StoreLE16(at(tail::tail_go), plan.loaderAt);
    // Paging values without bit 5: a snapshot taken with paging locked would
    // lock it before the banks are in. The final value keeps it.
    const uint8_t port = static_cast<uint8_t>(program.Port7FFD & ~0x20);
    *(at(tail::step0) + 1) = port;
    StoreLE16(at(tail::step0) + tail::CALL_AT + 1, inLoader(tail::load_first));
    const int clearSlots[6] = {tail::clear1, tail::clear2, tail::clear3, tail::clear4, tail::clear5, tail::clear6};
    const int loadSlots[6] = {tail::slot1, tail::slot2, tail::slot3, tail::slot4, tail::slot5, tail::slot6};
    for (int k = 1; k <= 6; ++k) {
        const int bank = banks[static_cast<size_t>(k)];
        const uint8_t value = static_cast<uint8_t>((port & 0xF8) | (bank & 7));
        uint8_t* clear = at(clearSlots[k - 1]);
        uint8_t* load = at(loadSlots[k - 1]);
        clear[1] = load[1] = value;
        StoreLE16(clear + tail::CALL_AT + 1, inRem(tail::clear_page));
        StoreLE16(load + tail::CALL_AT + 1, inLoader(tail::load_page));
        const bool loaded = active[static_cast<size_t>(k)];
        if (loaded || bank < 0) clear[tail::CALL_AT] = tail::OP_SKIP;
        if (!loaded) load[tail::CALL_AT] = tail::OP_SKIP;
    }
    *at(tail::final_value) = program.Paging.FinalValue;
    StoreLE16(at(tail::engine_jp), plan.engine);
    StoreLE16(at(tail::page_zero),
              r.EndPagePos ? static_cast<uint16_t>(run + *r.EndPagePos - kStubSize) : plan.loaderAt);
    StoreLE16(at(tail::entry_jp), static_cast<uint16_t>(t.entry - kRelocation));
    b.AppendToLine(tailCode.data(), static_cast<int>(tailCode.size()));
}

}  // namespace vemo
