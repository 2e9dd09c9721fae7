// SNA and Z80 readers: register placement in restore order, banks and their
// block numbers, paging steps, the .z80 run-length code, and libspectrum's
// snapconv/snapdump as independent checks.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <regex>

#include "test_readers_fixtures.h"
#include "zxfiles/readers.h"

namespace vemo::test {
namespace {

using Bytes = std::vector<uint8_t>;
using Regs = std::array<uint8_t, kSnapshotRegistersSize>;

// The registers of make-images.py in restore order, before the mode word.
Regs Expected(uint8_t mode, uint8_t borderAndIff, std::initializer_list<uint8_t> final) {
    Regs r = {0x23, 0x12, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0x99, 0x67, 0x45, 0x56, 0x34, 0x88, 0x77, 0x66,
              0x55, mode, borderAndIff, 0x5A, 0x3F, 0x44, 0x33, 0x22, 0x11, 0x40, 0xFF};
    // For example, {C3, 23, 81} makes bytes 26-28 "JP 8123h", and {ED, 45, 45} gives RETN with PC
    // 4545h.
    std::copy(final.begin(), final.end(), r.begin() + 26);
    return r;
}

// Compares a whole 16384-byte bank with the generated pattern of "pattern".
bool BankIs(const ZxProgram& p, int bank, int pattern) {
    const Bytes want = BankBytes(pattern);
    return std::memcmp(p.Bank(bank), want.data(), want.size()) == 0;
}

// A 48K SNA becomes one 48K block at 4000h. Its Data is the memory image, which holds banks 5, 2
// and 0 in address order. Mode 00h means IM 1. 82h is the IFF bit 80h plus border 2. SP is read as
// FF40h.
TEST(SnaReader, FortyEightK) {
    auto r = ReadPath(Fixture("sna48.sna"));
    ASSERT_EQ(r->code, 0) << r->msgs.ErrorText;
    const ZxProgram& p = r->program;
    EXPECT_EQ(p.SnapshotKind, 1);
    EXPECT_EQ(p.Port7FFD, 0);
    EXPECT_EQ(p.SnapshotRegisters, Expected(0x00, 0x82, {0xED, 0x45, 0x45}));  // IM 1, IFF2, border 2; RETN
    EXPECT_EQ(p.Clear, 48568);
    EXPECT_EQ(p.Usr, 18717);
    EXPECT_EQ(p.NameString(), "sna48.sna");
    ASSERT_EQ(p.BlockCount, 1);
    EXPECT_EQ(p.Blocks[0].Type, '3');
    EXPECT_EQ(p.Blocks[0].Start, 0x4000);
    EXPECT_EQ(p.Blocks[0].Length, 0xC000);
    EXPECT_EQ(p.Blocks[0].Entry, 18717);
    EXPECT_EQ(p.Blocks[0].Data, p.MemoryImage());
    EXPECT_EQ(p.Blocks[1].Type, kEndOfTable);
    EXPECT_TRUE(BankIs(p, 5, 5));
    EXPECT_TRUE(BankIs(p, 2, 2));
    EXPECT_TRUE(BankIs(p, 0, 0));
    EXPECT_EQ(std::memcmp(p.MemoryImage(), p.Bank(5), 16384), 0);
    EXPECT_EQ(std::memcmp(p.MemoryImage() + 16384, p.Bank(2), 16384), 0);
    EXPECT_EQ(std::memcmp(p.MemoryImage() + 32768, p.Bank(0), 16384), 0);
    EXPECT_EQ(SnapshotPanel(p).Pc, "PC: $4545");
    EXPECT_EQ(SnapshotPanel(p).Sp, "SP: $FF40");
    EXPECT_EQ(SnapshotPanel(p).Caption, "Snapshot 48k");
}

// Which bank each of blocks 1-6 is expected to load.
struct Numbering {
    const char* file;
    uint8_t port;
    int bankOfBlock[7];  // block 1..6; index 0 unused
};

// Blocks 1-6 each load 16K at C000h with no entry address; block 0 is not checked here.
void ExpectBankBlocks(const ZxProgram& p, const int* bankOfBlock, const std::string& what) {
    ASSERT_EQ(p.BlockCount, 7) << what;
    EXPECT_EQ(p.Blocks[7].Type, kEndOfTable) << what;
    for (int block = 1; block <= 6; ++block) {
        const int bank = bankOfBlock[block];
        const ZxBlock& b = p.Blocks[block];
        EXPECT_EQ(b.Type, '3') << what << " block " << block;
        EXPECT_EQ(b.Start, 0xC000) << what << " block " << block;
        EXPECT_EQ(b.Length, 0x4000) << what << " block " << block;
        EXPECT_EQ(b.Entry, 0) << what << " block " << block;
        // Bank 7 loads from the top of the memory image, the others from their bank.
        EXPECT_EQ(b.Data, bank == 7 ? p.MemoryImage() + 32768 : p.Bank(bank)) << what << " block " << block;
    }
}

// Block 1 is always bank 7. Each paging step writes the snapshot's port with bits 0-2 replaced by
// the block's bank, so for port 15h, block 2 (bank 0) pages in with 10h. Step 0 and FinalValue are
// the snapshot's own port value, and the run ends with a jump to 18717.
TEST(SnaReader, OneTwentyEightKBlockNumbersAndPaging) {
    const Numbering cases[] = {
        // bank 0 paged: bank 7 first, 1 3 4 6, the paged bank last
        {"sna128.sna", 0x10, {0, 7, 1, 3, 4, 6, 0}},
        // bank 5 paged: six further banks in the file, 0 1 3 4 6 after bank 7
        {"sna128long.sna", 0x15, {0, 7, 0, 1, 3, 4, 6}},
    };
    for (const Numbering& c : cases) {
        auto r = ReadPath(Fixture(c.file));
        ASSERT_EQ(r->code, 0) << c.file << r->msgs.ErrorText;
        const ZxProgram& p = r->program;
        EXPECT_EQ(p.SnapshotKind, 2) << c.file;
        EXPECT_EQ(p.Port7FFD, c.port) << c.file;
        EXPECT_EQ(p.SnapshotRegisters, Expected(0x01, 0x85, {0xC3, 0x23, 0x81})) << c.file;  // IM 2, JP 8123h
        ExpectBankBlocks(p, c.bankOfBlock, c.file);
        for (int bank = 0; bank < 8; ++bank) EXPECT_TRUE(BankIs(p, bank, bank)) << c.file << " bank " << bank;
        EXPECT_TRUE(p.Paging.Steps[0].Active);
        EXPECT_EQ(p.Paging.Steps[0].Value, c.port);
        for (int block = 1; block <= 6; ++block) {
            EXPECT_TRUE(p.Paging.Steps[block].Active) << c.file << block;
            EXPECT_EQ(p.Paging.Steps[block].Value, (c.port & 0xF8) | c.bankOfBlock[block]) << c.file << block;
        }
        EXPECT_EQ(p.Paging.FinalValue, c.port);
        EXPECT_EQ(p.Paging.FinalJump, 18717);
        // Block 0 is RAM 4000h-FFFFh as the snapshot left it.
        EXPECT_EQ(std::memcmp(p.MemoryImage() + 32768, p.Bank(c.port & 7), 16384), 0) << c.file;
        EXPECT_EQ(SnapshotPanel(p).Caption, "Snapshot 128k");
    }
}

TEST(SnaReader, SecondScreenShownEndsInBankSeven) {
    Bytes sna = ReadFile(Fixture("sna128.sna"));
    // Offset 49181 follows the 27-byte header, 48K of RAM and the two-byte PC, so it is the 7FFD
    // byte. 18h sets bits 3 and 4 with bank 0.
    sna[49181] = 0x18;  // bank 0 paged, screen of bank 7 shown
    auto r = ReadBytes(sna, "x.sna");
    ASSERT_EQ(r->code, 0);
    // The final value keeps bits 3 and 4 and ends with bank 7 paged, 18h | 7 = 1Fh.
    EXPECT_EQ(r->program.Paging.FinalValue, 0x1F);
    EXPECT_EQ(r->program.Paging.FinalJump, 0xC91D);
    EXPECT_EQ(r->program.Paging.Steps[1].Value, 0x1F);  // bank 7 loads under 18h | 7
    EXPECT_EQ(SnapshotPanel(r->program).Port, "out ($7FFD): $18");
}

TEST(SnaReader, WrongSizeIsAFormatError) {
    Bytes sna = ReadFile(Fixture("sna48.sna"));
    // 27 is a header with no RAM, 49178 and 49180 are one short of and one past 27 + 49152, and
    // 131102 is another size the reader must refuse. The vector is cut or padded with zeros in
    // turn, and each size must fail without setting SnapshotKind.
    for (size_t size : {size_t{0}, size_t{27}, size_t{49178}, size_t{49180}, size_t{131102}}) {
        sna.resize(size, 0);
        auto r = ReadBytes(sna, "x.sna");
        EXPECT_EQ(r->code, -5) << size;
        EXPECT_EQ(r->msgs.ErrorText, "error in .sna file format\r\n") << size;
        EXPECT_EQ(r->program.SnapshotKind, 0) << size;
    }
}

// Plain version 1, packed version 1 and a version-2 48K file must all give sna48.sna's RAM. Byte
// 12 holds the border in bits 1-3 ((0Ah >> 1) & 7 = 5), and its bit 5 marks compression.
TEST(Z80Reader, VersionOneWithAndWithoutCompression) {
    auto sna = ReadPath(Fixture("sna48.sna"));
    for (const char* file : {"v1plain.z80", "v1packed.z80", "v2_48k.z80"}) {
        auto r = ReadPath(Fixture(file));
        ASSERT_EQ(r->code, 0) << file;
        const ZxProgram& p = r->program;
        EXPECT_EQ(p.SnapshotKind, 1) << file;
        EXPECT_EQ(p.Port7FFD, 0) << file;
        EXPECT_EQ(p.Clear, 65295) << file;
        EXPECT_EQ(p.Usr, 18717) << file;
        EXPECT_EQ(p.BlockCount, 1) << file;
        // IM 2, IFF1, border 5 from byte 12 = 0Ah | 20h; JP 8123h
        EXPECT_EQ(p.SnapshotRegisters, Expected(0x01, 0x85, {0xC3, 0x23, 0x81})) << file;
        EXPECT_EQ(p.MemoryBanks, sna->program.MemoryBanks) << file;
        EXPECT_EQ(std::memcmp(p.MemoryImage(), sna->program.MemoryImage(), 49152), 0) << file;
    }
}

TEST(Z80Reader, InterruptModeAndBorderTable) {
    Bytes z80 = ReadFile(Fixture("v1plain.z80"));
    // In the cases, mode maps IM 0 to 40h, IM 1 and IM 3 to 00h and IM 2 to 01h. "second" is IFF1
    // as 80h plus the border from bits 1-3 of byte 12. For example, byte 12 = 0Eh gives border 7
    // and, with IFF1 set, 87h.
    struct {
        uint8_t im, iff1, byte12;
        uint8_t mode, second;
        uint8_t r;  // R as restored: bits 0-6 from byte 11 ($5A), bit 7 from byte 12's bit 0
    } cases[] = {{0, 0, 0x0A, 0x40, 0x05, 0x5A},
                 {1, 1, 0x00, 0x00, 0x80, 0x5A},
                 {2, 1, 0x0E, 0x01, 0x87, 0x5A},
                 {3, 0, 0x02, 0x00, 0x01, 0x5A},
                 {1, 0, 0x0B, 0x00, 0x05, 0xDA},
                 {1, 0, 0xFF, 0x00, 0x00, 0xDA}};  // 255 is read as 1
    for (const auto& c : cases) {
        z80[29] = c.im;
        z80[27] = c.iff1;
        z80[12] = c.byte12;
        // R is 5Ah from bits 0-6 of byte 11, with bit 7 from byte 12's bit 0. So 0Bh gives DAh,
        // and 0FFh, read as 1, gives border 0 and DAh.
        z80[11] = 0xDA;  // bit 7 of byte 11 means nothing
        auto r = ReadBytes(z80, "x.z80");
        EXPECT_EQ(r->program.SnapshotRegisters[16], c.mode) << int(c.byte12);
        EXPECT_EQ(r->program.SnapshotRegisters[17], c.second) << int(c.byte12);
        EXPECT_EQ(r->program.SnapshotRegisters[18], c.r) << int(c.byte12);
    }
}

// v3_128k.z80 has port 11h, so bank 1 is paged and loads last as block 6.
TEST(Z80Reader, OneTwentyEightKInPageOrderWithAnEmptyPage) {
    auto r = ReadPath(Fixture("v3_128k.z80"));
    ASSERT_EQ(r->code, 0);
    const ZxProgram& p = r->program;
    EXPECT_EQ(p.SnapshotKind, 2);
    EXPECT_EQ(p.Port7FFD, 0x11);
    // Pages 3..10 in file order: banks 0, 1 (paged), 3 (empty), 4, 6 (stored plain), 7.
    const int bankOfBlock[7] = {0, 7, 0, 3, 4, 6, 1};
    ExpectBankBlocks(p, bankOfBlock, "v3_128k.z80");
    for (int bank : {0, 1, 2, 4, 5, 6, 7}) EXPECT_TRUE(BankIs(p, bank, bank)) << bank;
    EXPECT_EQ(p.Blocks[3].Selected, 0);  // bank 3, 260 bytes: never written
    EXPECT_FALSE(p.Paging.Steps[3].Active);
    for (int block : {1, 2, 4, 5, 6}) {
        EXPECT_EQ(p.Blocks[block].Selected, 1) << block;
        EXPECT_TRUE(p.Paging.Steps[block].Active) << block;
        // Each active step pages with 10h, the port's upper bits, OR the block's bank.
        EXPECT_EQ(p.Paging.Steps[block].Value, 0x10 | bankOfBlock[block]) << block;
    }
    EXPECT_EQ(p.SnapshotRegisters[26], 0xC3);
    EXPECT_EQ(SnapshotPanel(p).Pc, "PC: $8123");
}

// Rewrites one page of a v2/v3 file (pages from offset 32 + extra length).
Bytes WithPage(const Bytes& z80, int page, const Bytes& packed) {
    // The pages start after the 30-byte header, 2 bytes of extra-header length and the extra
    // header itself. Each page has a 2-byte packed length (FFFFh meaning 16384 plain bytes), a
    // page number and its data. Only the page whose number matches has its body swapped for
    // "packed"; the others are copied unchanged.
    size_t off = 32 + (z80[30] | z80[31] << 8);
    Bytes out(z80.begin(), z80.begin() + static_cast<long>(off));
    while (off + 3 <= z80.size()) {
        const size_t len = z80[off] | z80[off + 1] << 8;
        const size_t n = len == 0xFFFF ? 16384 : len;
        if (z80[off + 2] == page) {
            out.insert(out.end(), {static_cast<uint8_t>(packed.size()), static_cast<uint8_t>(packed.size() >> 8),
                                   static_cast<uint8_t>(page)});
            out.insert(out.end(), packed.begin(), packed.end());
        } else {
            out.insert(out.end(), z80.begin() + static_cast<long>(off), z80.begin() + static_cast<long>(off + 3 + n));
        }
        off += 3 + n;
    }
    return out;
}

TEST(Z80Reader, A260BytePageOfOtherBytesIsStillLoaded) {
    // 65 runs of FFh code a full bank in 260 bytes too; it is not an empty page.
    Bytes packed;
    // 64 runs of 255 FFh bytes plus one of 64 make exactly 16384, packed in the same 260 bytes as
    // the empty page. Page 6 holds bank 3, so the check must go on content, not size.
    for (int i = 0; i < 64; ++i) packed.insert(packed.end(), {0xED, 0xED, 255, 0xFF});
    packed.insert(packed.end(), {0xED, 0xED, 64, 0xFF});
    ASSERT_EQ(packed.size(), 260u);
    auto r = ReadBytes(WithPage(ReadFile(Fixture("v3_128k.z80")), 6, packed), "x.z80");
    EXPECT_EQ(r->program.Blocks[3].Selected, 1);
    EXPECT_TRUE(r->program.Paging.Steps[3].Active);
    EXPECT_EQ(r->program.Bank(3)[16383], 0xFF);
}

TEST(Z80Reader, HardwareModesOfFortyEightKMachines) {
    Bytes v2 = ReadFile(Fixture("v2_48k.z80"));
    auto sna = ReadPath(Fixture("sna48.sna"));
    for (uint8_t mode : {0, 1}) {
        // Hardware modes 0 and 1 of version 2 are both 48K machines, so port 7FFD stays 0 whatever
        // byte 35 holds.
        v2[34] = mode;  // 48K, 48K with Interface 1
        v2[35] = 0xFF;  // the Interface 1 paged flag, not a paging value
        auto r = ReadBytes(v2, "x.z80");
        EXPECT_EQ(r->program.SnapshotKind, 1) << int(mode);
        EXPECT_EQ(r->program.Port7FFD, 0) << int(mode);
        EXPECT_EQ(r->program.BlockCount, 1) << int(mode);
        EXPECT_EQ(std::memcmp(r->program.MemoryImage(), sna->program.MemoryImage(), 49152), 0) << int(mode);
    }
    Bytes v3 = ReadFile(Fixture("v3_128k.z80"));
    // In version 3, mode 3 is also a 48K machine.
    v3[34] = 3;  // version 3: 48K with M.G.T.
    EXPECT_EQ(ReadBytes(v3, "x.z80")->program.SnapshotKind, 1);
}

TEST(Z80Reader, TruncatedFilesReadWhatIsThere) {
    const Bytes full = ReadFile(Fixture("v3_128k.z80"));
    // Shorter than the headers (30, then 32 + the 54 of version 3): no snapshot.
    for (size_t size : {size_t{0}, size_t{20}, size_t{40}, size_t{85}}) {
        // 0 and 20 are below the 30-byte header, 40 is below the extra-header length, and 85 is
        // one short of 32 + 54.
        auto r = ReadBytes(Bytes(full.begin(), full.begin() + static_cast<long>(size)), "x.z80");
        EXPECT_EQ(r->code, -5) << size;
        EXPECT_EQ(r->msgs.ErrorText, "error in .z80 file format\r\n") << size;
        EXPECT_EQ(r->program.SnapshotKind, 0) << size;
        EXPECT_EQ(r->program.Blocks[r->program.BlockCount].Type, kEndOfTable) << size;
    }
    // Memory cut short is read as far as it goes.
    for (size_t size : {size_t{86}, size_t{90}, full.size() / 2, full.size() - 1}) {
        // From 86 bytes (the headers alone, no page) up to one byte short of the full file, the
        // reader returns 0 with no message and keeps the end marker in place.
        Bytes cut(full.begin(), full.begin() + static_cast<long>(size));
        auto r = ReadBytes(cut, "x.z80");
        EXPECT_EQ(r->code, 0) << size;
        EXPECT_EQ(r->msgs.ErrorText + r->msgs.WarningText, "") << size;
        EXPECT_EQ(r->program.Blocks[r->program.BlockCount].Type, kEndOfTable) << size;
    }
    // Half the file: bank 0 (first page) is whole, bank 7 (last page) still zeros.
    Bytes half(full.begin(), full.begin() + static_cast<long>(full.size() / 2));
    // Pages are read in file order, so half the file holds bank 0 whole while bank 7 keeps its
    // zero fill.
    auto r = ReadBytes(half, "x.z80");
    EXPECT_TRUE(BankIs(r->program, 0, 0));
    EXPECT_EQ(r->program.Bank(7)[100], 0);
}

// Input for one ExpandRle call and the exact bytes it must write.
struct RleCase {
    const char* what;
    Bytes source;
    size_t length;      // source bytes the page may use
    size_t destSize;
    Bytes expected;     // the bytes written
};

TEST(Z80Reader, RunLengthDecoding) {
    // ED ED n v writes n copies of v, and n = 0 writes nothing. A lone EDh, or ED ED with nothing
    // after it, is copied as data. Output stops at destSize, and input stops at "length" or at the
    // end of the buffer. For {5, ED, ED, 3}, the cut-off run writes three zeros.
    const RleCase cases[] = {
        {"a run", {0xED, 0xED, 4, 0x33}, 4, 16, {0x33, 0x33, 0x33, 0x33}},
        {"a run of zero length", {1, 0xED, 0xED, 0, 0x77, 2}, 6, 16, {1, 2}},
        {"a lone EDh is copied", {0xED, 0x05, 0xED}, 3, 16, {0xED, 0x05, 0xED}},
        {"ED ED at the end without n and v", {7, 0xED, 0xED}, 3, 16, {7, 0xED, 0xED}},
        {"output past the destination is dropped", {0xED, 0xED, 10, 9, 8}, 5, 4, {9, 9, 9, 9}},
        {"only the given length is read", {1, 2, 3, 4}, 2, 16, {1, 2}},
        {"a length past the file stops there", {1, 2}, 1000, 16, {1, 2}},
        {"the version 1 end marker", {5, 0x00, 0xED, 0xED, 0x00}, 5, 16, {5, 0}},
        {"a run cut before its value", {5, 0xED, 0xED, 3}, 4, 16, {5, 0, 0, 0}},
    };
    for (const RleCase& c : cases) {
        // The 0xAA fill shows only what was written: just the first n bytes, the returned count,
        // are compared.
        Bytes dest(c.destSize, 0xAA);
        const size_t n = zxfiles::ExpandRle(dest.data(), dest.size(), ByteView(c.source.data(), c.source.size()), 0,
                                            c.length);
        EXPECT_EQ(Bytes(dest.begin(), dest.begin() + static_cast<long>(n)), c.expected) << c.what;
    }
    // FFFFh: a plain page of 16384 bytes, or what of it the file holds.
    Bytes plain(20000, 0x42), dest(16384, 0);
    // Length FFFFh copies a plain page from offset 10: 16384 bytes when that many remain, 90 from
    // a 100-byte view.
    EXPECT_EQ(zxfiles::DecompressPage(dest.data(), dest.size(), ByteView(plain.data(), plain.size()), 10, 0xFFFF),
              16384u);
    EXPECT_EQ(zxfiles::DecompressPage(dest.data(), dest.size(), ByteView(plain.data(), 100), 10, 0xFFFF), 90u);
}

// The bank a block loads: 7 for the top of the memory image, else the bank
// its Data points at; -1 for anything else.
int BankOf(const ZxProgram& p, const uint8_t* data) {
    // The top 16K of the memory image stands for bank 7, as in ExpectBankBlocks.
    if (data == p.MemoryImage() + 32768) return 7;
    for (int bank = 0; bank < 8; ++bank)
        if (data == p.Bank(bank)) return bank;
    return -1;
}

// --- libspectrum as the independent check ------------------------------------

std::map<std::string, unsigned> SnapdumpRegisters(const std::string& path) {
    // Lines of snapdump output shaped like "NAME: value", with an optional prime after the name
    // and the value in hex or decimal, are kept. stoul with base 0 parses either form, and a
    // register that is never printed reads as 0 through operator[].
    std::string out;
    EXPECT_EQ(RunCommand("snapdump " + ShellQuote(path), &out), 0) << out;
    std::map<std::string, unsigned> regs;
    std::regex line(R"(^(\w+'?):\s+(0x[0-9A-Fa-f]+|\d+)\s*$)");
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (std::regex_match(l, m, line)) regs[m[1]] = static_cast<unsigned>(std::stoul(m[2], nullptr, 0));
    }
    return regs;
}

// Each SNA is converted by snapconv, with or without a flag, and the resulting .z80 must read back
// with the SNA's kind, port, banks, blocks and per-block bank. Its registers must match snapdump's
// reading of the same file.
TEST(Z80Reader, SnapconvOutputAgreesWithSnapdumpAndTheSna) {
    TempDir dir;
    struct {
        const char* sna;
        const char* flags;
    } cases[] = {{"sna48.sna", ""}, {"sna48.sna", "-n"}, {"sna128.sna", "-c"}, {"sna128long.sna", ""}};
    for (const auto& c : cases) {
        const std::string z80 = dir / (std::string(c.sna) + c.flags + ".z80");
        std::string out;
        ASSERT_EQ(RunCommand(std::string("snapconv ") + c.flags + " " + ShellQuote(Fixture(c.sna)) + " " +
                                 ShellQuote(z80),
                             &out),
                  0)
            << out;
        auto sna = ReadPath(Fixture(c.sna));
        auto r = ReadPath(z80);
        const std::string what = std::string(c.sna) + " " + c.flags;
        ASSERT_EQ(r->code, 0) << what;
        const ZxProgram& p = r->program;
        EXPECT_EQ(p.SnapshotKind, sna->program.SnapshotKind) << what;
        EXPECT_EQ(p.Port7FFD, sna->program.Port7FFD) << what;
        for (int bank = 0; bank < 8; ++bank)
            EXPECT_EQ(std::memcmp(p.Bank(bank), sna->program.Bank(bank), 16384), 0) << what << " bank " << bank;
        EXPECT_EQ(p.BlockCount, sna->program.BlockCount) << what;
        // Block 0 is the memory image in both files, so the comparison starts at block 1.
        for (int b = 1; b < p.BlockCount; ++b) {
            // Both files give the same bank under each block number.
            EXPECT_EQ(BankOf(p, p.Blocks[b].Data), BankOf(sna->program, sna->program.Blocks[b].Data))
                << what << " block " << b;
            EXPECT_EQ(p.Blocks[b].Selected, sna->program.Blocks[b].Selected) << what << " block " << b;
        }

        auto regs = SnapdumpRegisters(z80);
        const auto& s = p.SnapshotRegisters;
        // Register pairs are stored low byte first; AF and AF' are rebuilt with A from the second
        // byte.
        auto word = [&](int o) { return unsigned(s[o] | s[o + 1] << 8); };
        EXPECT_EQ(word(0), regs["HL'"]) << what;
        EXPECT_EQ(word(2), regs["DE'"]) << what;
        EXPECT_EQ(word(4), regs["BC'"]) << what;
        EXPECT_EQ(unsigned(s[7] << 8 | s[6]), regs["AF'"]) << what;
        EXPECT_EQ(word(8), regs["IY"]) << what;
        EXPECT_EQ(word(10), regs["IX"]) << what;
        EXPECT_EQ(word(12), regs["HL"]) << what;
        EXPECT_EQ(word(14), regs["DE"]) << what;
        EXPECT_EQ(s[18], regs["R"]) << what;
        EXPECT_EQ(s[19], regs["I"]) << what;
        EXPECT_EQ(word(20), regs["BC"]) << what;
        EXPECT_EQ(unsigned(s[23] << 8 | s[22]), regs["AF"]) << what;
        EXPECT_EQ(word(24), regs["SP"]) << what;
        EXPECT_EQ(word(27), regs["PC"]) << what;
        // IM 0 is stored as 40h, IM 2 as 01h and other modes as 00h, matching the Z80Reader table
        // above.
        EXPECT_EQ(s[16], regs["IM"] == 0 ? 0x40 : regs["IM"] == 2 ? 0x01 : 0x00) << what;
        // IFF1 sits in bit 7 of byte 17; the lower bits hold the border.
        EXPECT_EQ(s[17] & 0x80, regs["IFF1"] ? 0x80 : 0) << what;
    }
}

}  // namespace
}  // namespace vemo::test
