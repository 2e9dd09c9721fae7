// Helpers of the reader tests (see test_readers_fixtures.h). Picked up by the
// unit-test glob like the test files themselves.
#include "test_readers_fixtures.h"

#include <memory>

namespace vemo::test {

// The static TempDir lasts for the whole test process. Both generator scripts run into it only
// while "made" is empty. "made" is set even when the scripts fail, so they run once: only the
// first caller's EXPECT reports a failure, and later callers get the same folder.
const std::string& FixtureDir() {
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

uint8_t BankByte(int bank, size_t i) {
    // Byte i of a bank follows (i*13 + bank*37 + (i >> 9)) & 0xFF, except for 300 zeros at
    // 1000-1299, ten EDh bytes at 2000-2009 and the pair ED 01 at 3000. For example, bank 0 byte 1
    // is 13 and bank 1 byte 0 is 37, so every bank's contents differ.
    if (i >= 1000 && i < 1300) return 0;
    if (i >= 2000 && i < 2010) return 0xED;
    if (i == 3000) return 0xED;
    if (i == 3001) return 0x01;
    return static_cast<uint8_t>((i * 13 + static_cast<size_t>(bank) * 37 + (i >> 9)) & 0xFF);
}

std::vector<uint8_t> BankBytes(int bank) {
    std::vector<uint8_t> b(16384);
    for (size_t i = 0; i < b.size(); ++i) b[i] = BankByte(bank, i);
    return b;
}

// Each read gets a fresh ReadResult, so no program or message text carries over between reads.
std::unique_ptr<ReadResult> ReadBytes(const std::vector<uint8_t>& bytes, const std::string& name) {
    auto r = std::make_unique<ReadResult>();
    r->code = ReadProgramFromBuffer(r->program, r->msgs, bytes, name);
    return r;
}

std::unique_ptr<ReadResult> ReadPath(const std::string& path) {
    auto r = std::make_unique<ReadResult>();
    r->code = ReadProgram(r->program, r->msgs, path);
    return r;
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::string Lines(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line;
    return s;
}

}  // namespace vemo::test
