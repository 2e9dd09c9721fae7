// Helpers of the snapshot loading tests: snapshots read and written by
// libspectrum (Fuse's library, the independent judge of what a snapshot
// holds), the conversion of a snapshot file into a fast tape, and the
// comparison of a restored machine with the snapshot.
#pragma once

#include <gtest/gtest.h>
#include <libspectrum.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "check/check.h"
#include "settings/techniques.h"
#include "testutil.h"
#include "zxcode/routines.h"
#include "zxcode/snapshot.h"
#include "zxcode/zxcode.h"

namespace vemo::test {

// What a snapshot holds, as libspectrum reads it.
struct SnapState {
    // Set when libspectrum reports any machine other than a 16K or 48K one; it picks the banked
    // comparison in Differences and the 128K model in LoadSnapshot.
    bool is128 = false;
    // All eight 16 KB banks, zero-filled; for a 48K state only banks 5, 2 and 0 are written out or
    // compared.
    std::vector<uint8_t> banks = std::vector<uint8_t>(8 * 16384, 0);
    // Read only for a 128K snapshot and left 0 otherwise, so At maps $C000 to bank 0, the 48K
    // layout.
    uint8_t port7ffd = 0;
    uint8_t border = 0;
    // On a 48K SNA, PC and SP are the values after that pop, not the raw header.
    check::Registers regs;  // PC and SP as the program resumes (a 48K SNA's PC popped)

    // No range check: n must be 0 to 7.
    uint8_t* Bank(int n) { return banks.data() + 16384 * n; }
    const uint8_t* Bank(int n) const { return banks.data() + 16384 * n; }
    // Maps an address through 128K paging: $4000-$7FFF to bank 5, $8000-$BFFF to bank 2, $C000 up
    // to the bank in the port's low 3 bits. Example: port $1F and $C123 give bank 7 offset $0123.
    // Addresses below $4000 fold onto bank 5 too, since ROM is not held.
    uint8_t& At(uint16_t a) {
        const int bank = a < 0x8000 ? 5 : a < 0xC000 ? 2 : (port7ffd & 7);
        return Bank(bank)[a & 0x3FFF];
    }
};

// libspectrum_init runs once per process, before any snapshot is read or written.
inline void InitLibspectrum() {
    static bool done = false;
    if (!done) libspectrum_init();
    done = true;
}

inline bool ReadSnapState(SnapState& s, const std::vector<uint8_t>& file, const std::string& name) {
    InitLibspectrum();
    libspectrum_snap* snap = libspectrum_snap_alloc();
    // LIBSPECTRUM_ID_UNKNOWN lets libspectrum detect the format from the bytes and the name. On
    // failure s is left unchanged and false is returned.
    const bool ok = libspectrum_snap_read(snap, file.data(), file.size(), LIBSPECTRUM_ID_UNKNOWN, name.c_str()) ==
                    LIBSPECTRUM_ERROR_NONE;
    if (ok) {
        const libspectrum_machine m = libspectrum_snap_machine(snap);
        s.is128 = m != LIBSPECTRUM_MACHINE_48 && m != LIBSPECTRUM_MACHINE_16;
        // Banks libspectrum does not hold keep what s already had, zeros for a fresh state.
        for (int n = 0; n < 8; ++n)
            if (libspectrum_byte* page = libspectrum_snap_pages(snap, n)) std::memcpy(s.Bank(n), page, 16384);
        s.port7ffd = s.is128 ? libspectrum_snap_out_128_memoryport(snap) : 0;
        // Only the ULA output's low 3 bits are kept, the border colour.
        s.border = libspectrum_snap_out_ula(snap) & 7;
        check::Registers& r = s.regs;
        // A becomes the high byte and F the low byte: A $11 and F $22 give $1122.
        r.AF = static_cast<uint16_t>(libspectrum_snap_a(snap) << 8 | libspectrum_snap_f(snap));
        r.BC = libspectrum_snap_bc(snap);
        r.DE = libspectrum_snap_de(snap);
        r.HL = libspectrum_snap_hl(snap);
        r.AF_ = static_cast<uint16_t>(libspectrum_snap_a_(snap) << 8 | libspectrum_snap_f_(snap));
        r.BC_ = libspectrum_snap_bc_(snap);
        r.DE_ = libspectrum_snap_de_(snap);
        r.HL_ = libspectrum_snap_hl_(snap);
        r.IX = libspectrum_snap_ix(snap);
        r.IY = libspectrum_snap_iy(snap);
        r.I = libspectrum_snap_i(snap);
        r.R = libspectrum_snap_r(snap);
        r.SP = libspectrum_snap_sp(snap);
        r.PC = libspectrum_snap_pc(snap);
        r.IM = libspectrum_snap_im(snap);
        r.IFF1 = libspectrum_snap_iff1(snap);
        r.IFF2 = libspectrum_snap_iff2(snap);
    }
    // The snap is freed whether the read succeeded or not.
    libspectrum_snap_free(snap);
    return ok;
}

inline SnapState SnapStateOf(const std::vector<uint8_t>& file, const std::string& name) {
    SnapState s;
    // A failed read is a non-fatal expectation, so the caller gets a default 48K state with zeroed
    // memory.
    EXPECT_TRUE(ReadSnapState(s, file, name)) << name;
    return s;
}

// Writes a snapshot with libspectrum: ".z80" (version 3, compressed unless
// plain) or ".sna".
inline std::vector<uint8_t> WriteSnapState(const SnapState& s, const std::string& ext, bool plain = false) {
    InitLibspectrum();
    libspectrum_snap* snap = libspectrum_snap_alloc();
    // Only the 128 and 48 machine types are written.
    libspectrum_snap_set_machine(snap, s.is128 ? LIBSPECTRUM_MACHINE_128 : LIBSPECTRUM_MACHINE_48);
    const check::Registers& r = s.regs;
    libspectrum_snap_set_a(snap, static_cast<libspectrum_byte>(r.AF >> 8));
    libspectrum_snap_set_f(snap, static_cast<libspectrum_byte>(r.AF));
    libspectrum_snap_set_bc(snap, r.BC);
    libspectrum_snap_set_de(snap, r.DE);
    libspectrum_snap_set_hl(snap, r.HL);
    libspectrum_snap_set_a_(snap, static_cast<libspectrum_byte>(r.AF_ >> 8));
    libspectrum_snap_set_f_(snap, static_cast<libspectrum_byte>(r.AF_));
    libspectrum_snap_set_bc_(snap, r.BC_);
    libspectrum_snap_set_de_(snap, r.DE_);
    libspectrum_snap_set_hl_(snap, r.HL_);
    libspectrum_snap_set_ix(snap, r.IX);
    libspectrum_snap_set_iy(snap, r.IY);
    libspectrum_snap_set_i(snap, r.I);
    libspectrum_snap_set_r(snap, r.R);
    libspectrum_snap_set_sp(snap, r.SP);
    libspectrum_snap_set_pc(snap, r.PC);
    libspectrum_snap_set_iff1(snap, r.IFF1);
    libspectrum_snap_set_iff2(snap, r.IFF2);
    libspectrum_snap_set_im(snap, r.IM);
    libspectrum_snap_set_out_ula(snap, s.border);
    // The paging port is set only for 128K; a 48K state's port value is not written.
    if (s.is128) libspectrum_snap_set_out_128_memoryport(snap, s.port7ffd);
    for (int n = 0; n < 8; ++n) {
        // A 48K snapshot gets only banks 5, 2 and 0, the RAM at $4000, $8000 and $C000.
        if (!s.is128 && n != 5 && n != 2 && n != 0) continue;
        // Each page is allocated with libspectrum's allocator so libspectrum_snap_free can release
        // it with the snap.
        libspectrum_byte* page = libspectrum_new(libspectrum_byte, 16384);
        std::memcpy(page, s.Bank(n), 16384);
        libspectrum_snap_set_pages(snap, n, page);
    }
    libspectrum_byte* buffer = nullptr;
    size_t length = 0;
    int outFlags = 0;
    // Any extension other than ".sna" writes a Z80 file.
    const libspectrum_id_t type = ext == ".sna" ? LIBSPECTRUM_ID_SNAPSHOT_SNA : LIBSPECTRUM_ID_SNAPSHOT_Z80;
    EXPECT_EQ(libspectrum_snap_write(&buffer, &length, &outFlags, snap, type, nullptr,
                                     plain ? LIBSPECTRUM_FLAG_SNAPSHOT_NO_COMPRESSION : 0),
              LIBSPECTRUM_ERROR_NONE);
    // The buffer libspectrum allocated is copied, then released with libspectrum_free.
    std::vector<uint8_t> file(buffer, buffer + length);
    libspectrum_free(buffer);
    libspectrum_snap_free(snap);
    return file;
}

// A conversion of a snapshot file, as the window makes it: CLEAR (unless the
// edits give one) and USR as read, the edits' POKEs.
struct SnapConversion {
    ZxProgram program;
    SnapshotPlan plan;
    std::vector<uint8_t> wav;
    double loaderSeconds = 0;
    // Stays -1 if an ASSERT in ConvertSnapshotFile returns before ConvertFast runs; LoadSnapshot
    // treats any nonzero value as no load.
    int result = -1;
};

// Fixed choices: conversion mode 1, positive polarity, loader on, rate multiplier and divisor 1
// (rate unscaled), and the technique's default wave form.
inline ConversionSettings SnapSettings(int method, int code, int rate = 44100) {
    ConversionSettings s;
    s.Conversor = 1;
    s.Method = static_cast<uint8_t>(method);
    s.Muestras = static_cast<uint8_t>(code);
    s.SampleRate = rate;
    s.Polarity = 1;
    s.WaveForm = TechniqueOf(method).defaultWaveForm;
    s.Cargador = true;
    s.Final = 1;
    s.RateMultiplier = 1;
    s.RateDivisor = 1;
    return s;
}

// Order matters: the program is read, the routine is prepared for the technique, code and rate,
// then the plan is made against that routine's image before converting. Differences later uses the
// plan's gaps.
inline void ConvertSnapshotFile(SnapConversion& c, const std::vector<uint8_t>& file, const std::string& name,
                                ConversionSettings s, const LoaderRequest* edits = nullptr) {
    Messages msgs;
    ASSERT_EQ(ReadProgramFromBuffer(c.program, msgs, file, name), 0) << name << ": " << msgs.ErrorText;
    LoaderRequest req;
    if (edits) req = *edits;
    // A LoaderClear of 0 means the edits gave none, so the program's CLEAR is used.
    if (req.LoaderClear == 0) req.LoaderClear = static_cast<uint16_t>(c.program.Clear);
    // USR is always the program's, even when the edits carry one.
    req.LoaderUsr = static_cast<uint16_t>(c.program.Usr);
    RoutineBuffer routine;
    ASSERT_EQ(PrepareRoutine(routine, s.Method, s.Muestras, s.SampleRate), 0);
    ASSERT_EQ(PlanSnapshot(c.plan, c.program, routine.Image(), msgs), 0) << msgs.ErrorText;
    AudioSink sink(s);
    c.result = ConvertFast(sink, msgs, c.program, req, OutputTarget::Memory(c.wav));
    // The loader's playing time as the sink measured it.
    c.loaderSeconds = sink.LoaderDuration;
    ASSERT_EQ(c.result, 0) << name << ": " << msgs.ErrorText;
}

// Where the restored machine differs from the snapshot, or "" when it does
// not: every register (R as the program sees it at its PC), and every byte
// of RAM except the gaps the plan names.
inline std::string Differences(const check::Outcome& o, const SnapState& want, const SnapshotPlan& plan) {
    char text[160];
    // Registers are checked first; the first register difference is returned alone.
    const std::string regs = check::RegisterDifference(o.registers, want.regs);
    if (!regs.empty()) return regs;
    for (int bank = 0; bank < 8; ++bank) {
        if (!want.is128 && bank != 5 && bank != 2 && bank != 0) continue;
        const uint8_t* got = nullptr;
        std::vector<uint8_t> fromMemory;
        if (want.is128) {
            // A 128K comparison needs all eight banks in the outcome.
            if (o.banks.size() < 8u * 16384) return "no banks in the outcome";
            got = o.banks.data() + 16384 * bank;
        } else {
            // A 48K bank is found in flat memory: bank 2 offset $0100 is memory[$8100].
            const int at = bank == 5 ? 0x4000 : bank == 2 ? 0x8000 : 0xC000;
            if (o.memory.size() < 65536) return "no memory in the outcome";
            got = o.memory.data() + at;
        }
        const uint8_t* exp = want.Bank(bank);
        for (int i = 0; i < 16384; ++i) {
            if (got[i] == exp[i]) continue;
            bool gap = false;
            // A mismatch is ignored when it falls inside a gap of the same bank, offset up to
            // offset plus length. With a bank 2 gap at $3000 of $100 bytes, offset $30FF is
            // skipped and $3100 is reported.
            for (const RestoreGap& gp : plan.gaps)
                if (gp.bank == bank && i >= gp.offset && i < gp.offset + gp.length) gap = true;
            if (gap) continue;
            std::snprintf(text, sizeof text, "bank %d offset $%04X is $%02X, the snapshot's $%02X", bank, i, got[i],
                          exp[i]);
            // Only the first mismatch outside the gaps is reported.
            return text;
        }
    }
    return "";
}

// A snapshot file converted and loaded: the outcome at the snapshot's PC and
// what differs from the snapshot there ("" nothing).
struct SnapLoad {
    SnapConversion conversion;
    SnapState want;
    check::Outcome outcome;
    std::string differences;
};

inline SnapLoad LoadSnapshot(const std::vector<uint8_t>& file, const std::string& name, const ConversionSettings& s,
                             const LoaderRequest* edits = nullptr) {
    SnapLoad l;
    l.want = SnapStateOf(file, name);
    ConvertSnapshotFile(l.conversion, file, name, s, edits);
    // When conversion failed, outcome and differences stay default-constructed.
    if (l.conversion.result != 0) return l;
    check::LoaderExpectations ex;
    // The check runs until the snapshot's PC, where registers and RAM are compared.
    ex.startAddress = l.want.regs.PC;
    ex.model = l.want.is128 ? check::Model::k128 : check::Model::k48;
    check::SignalFormat f;
    // The WAV is read back with the polarity it was written with.
    f.polarity = s.Polarity;
    check::Signal sig;
    Messages msgs;
    EXPECT_EQ(check::ReadSignal(sig, msgs, ByteView(l.conversion.wav.data(), l.conversion.wav.size()), f), 0);
    l.outcome = check::CheckLoaderSignal(sig, ex);
    l.differences = Differences(l.outcome, l.want, l.conversion.plan);
    return l;
}

}  // namespace vemo::test
