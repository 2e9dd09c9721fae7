// The snapshot files the load tests convert: made by the fixture scripts
// (tests/fixtures/make-images.py), by Fuse's snapconv from those, and by
// libspectrum from states built here for the cases the scripts do not make.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "snapshot_util.h"

namespace vemo::test {

// The fixture scripts' output folder, made once per process.
inline const std::string& ScriptFixtures() {
    static TempDir dir;
    static std::string made;
    if (made.empty()) {
        const std::string fx = std::string(VEMO_SOURCE_DIR) + "/tests/fixtures/";
        std::string out;
        const int rc = RunCommand("bash " + ShellQuote(fx + "make-tap.sh") + " " + ShellQuote(dir.Path().string()) +
                                      " && python3 " + ShellQuote(fx + "make-images.py") + " " +
                                      ShellQuote(dir.Path().string()),
                                  &out);
        EXPECT_EQ(rc, 0) << out;
        made = dir.Path().string();
    }
    return made;
}

// Memory that shows a misplaced byte: no two neighbouring banks alike.
inline SnapState PatternState(bool is128, unsigned seed) {
    SnapState s;
    s.is128 = is128;
    for (size_t i = 0; i < s.banks.size(); ++i)
        s.banks[i] = static_cast<uint8_t>((i * 7 + (i >> 9) * 3 + (i >> 14) * 29 + seed * 11) & 0xFF);
    check::Registers& r = s.regs;
    r.AF = 0x1122;
    r.BC = 0x3344;
    r.DE = 0x5566;
    r.HL = 0x7788;
    r.AF_ = 0x99AA;
    r.BC_ = 0xBBCC;
    r.DE_ = 0xDDEE;
    r.HL_ = 0x1223;
    r.IX = 0x3456;
    r.IY = 0x4567;
    r.I = 0x3F;
    r.R = 0x5A;
    r.SP = 0x8F00;
    r.PC = 0x9123;
    r.IM = 1;
    r.IFF1 = r.IFF2 = 1;
    s.border = 3;
    return s;
}

// Cases the scripts do not make, written by libspectrum. The name's
// extension says the format.
inline std::vector<uint8_t> EdgeSnapshot(const std::string& name) {
    SnapState s;
    if (name == "im0-di-r7.z80") {
        // Interrupt mode 0, interrupts off, R with bit 7 set, border 1.
        s = PatternState(false, 1);
        s.regs.IM = 0;
        s.regs.IFF1 = s.regs.IFF2 = 0;
        s.regs.R = 0xC1;
        s.border = 1;
    } else if (name == "im2-ei.sna") {
        // A 48K SNA: libspectrum pushes the PC on the stack (SP - 2).
        s = PatternState(false, 2);
        s.regs.IM = 2;
        s.regs.I = 0x80;
        s.regs.R = 0xFF;
        s.border = 6;
    } else if (name == "retn-in-engine.sna") {
        // The PC pushed into the screen bytes the restore engine takes.
        s = PatternState(false, 3);
        s.regs.SP = 0x4912;
    } else if (name == "shadow-ei-bank2.z80") {
        // The second screen shown: the final switch runs from a frame below
        // SP in bank 2; interrupts on.
        s = PatternState(true, 4);
        s.port7ffd = 0x18;
        s.regs.SP = 0xA000;
        s.regs.IM = 2;
    } else if (name == "shadow-di-bank7.z80") {
        // Bank 7 stays paged at $C000, the stack in it: the frame below SP there.
        s = PatternState(true, 5);
        s.port7ffd = 0x1F;
        s.regs.SP = 0xF800;
        s.regs.IFF1 = s.regs.IFF2 = 0;
    } else if (name == "shadow-stack-paged-out.z80") {
        // The stack in bank 0, which replaces bank 7: the frame goes to the
        // first screen's end.
        s = PatternState(true, 6);
        s.port7ffd = 0x18;
        s.regs.SP = 0xF000;
        s.regs.PC = 0xC123;
    } else if (name == "empty-bank0-locked.z80") {
        // Bank 0 (paged when BASIC runs the loader) all zeros, so not on the
        // tape; paging locked as after USR 0.
        s = PatternState(true, 7);
        s.port7ffd = 0x30;
        std::fill(s.Bank(0), s.Bank(0) + 16384, 0);
        s.regs.PC = 0x6123;
    } else {
        ADD_FAILURE() << "no edge snapshot " << name;
        return {};
    }
    const std::string ext = name.substr(name.size() - 4);
    return WriteSnapState(s, ext);
}

inline std::vector<std::string> ScriptSnapshotNames() {
    return {"sna48.sna", "sna128.sna", "sna128long.sna", "v1plain.z80", "v1packed.z80", "v2_48k.z80", "v3_128k.z80"};
}
// snapconv's conversions of script fixtures: "<source> <flags>" -> name.
struct SnapconvCase {
    const char* name;
    const char* source;
    const char* flags;
};
inline std::vector<SnapconvCase> SnapconvCases() {
    return {{"sna48-snapconv.z80", "sna48.sna", ""},
            {"sna128long-plain.z80", "sna128long.sna", "-n"},
            {"v3_128k-snapconv.sna", "v3_128k.z80", ""},
            {"v1packed-snapconv.sna", "v1packed.z80", ""}};
}
inline std::vector<std::string> EdgeSnapshotNames() {
    return {"im0-di-r7.z80",       "im2-ei.sna",          "retn-in-engine.sna",         "shadow-ei-bank2.z80",
            "shadow-di-bank7.z80", "shadow-stack-paged-out.z80", "empty-bank0-locked.z80"};
}

// A snapshot file by name, from whichever source makes it.
inline std::vector<uint8_t> SnapshotFile(const std::string& name) {
    static std::map<std::string, std::vector<uint8_t>> made;
    auto it = made.find(name);
    if (it != made.end()) return it->second;
    std::vector<uint8_t> bytes;
    for (const std::string& n : ScriptSnapshotNames())
        if (n == name) bytes = ReadFile(ScriptFixtures() + "/" + name);
    for (const SnapconvCase& c : SnapconvCases())
        if (c.name == name) {
            const std::string out = ScriptFixtures() + "/" + name;
            std::string log;
            EXPECT_EQ(RunCommand(std::string("snapconv ") + c.flags + " " +
                                     ShellQuote(ScriptFixtures() + "/" + c.source) + " " + ShellQuote(out),
                                 &log),
                      0)
                << log;
            bytes = ReadFile(out);
        }
    for (const std::string& n : EdgeSnapshotNames())
        if (n == name) bytes = EdgeSnapshot(name);
    made[name] = bytes;
    return bytes;
}

}  // namespace vemo::test
