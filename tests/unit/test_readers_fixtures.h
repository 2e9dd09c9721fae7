// Fixtures for the reader tests: the files tests/fixtures/make-*.sh/py make
// (once per test process, into a temporary folder), the rule their memory
// contents follow, and small builders for hand-made edge cases.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "testutil.h"
#include "zxfiles/zxfiles.h"

namespace vemo::test {

// The folder holding progcode.tap, allkinds.tzx, sna48.sna, v3_128k.z80 …
// Made on first use; a failed generator fails the calling test.
const std::string& FixtureDir();
inline std::string Fixture(const std::string& name) { return FixtureDir() + "/" + name; }

// Byte i of bank b in the generated snapshots (see make-images.py).
uint8_t BankByte(int bank, size_t i);
std::vector<uint8_t> BankBytes(int bank);

// A read through ReadProgramFromBuffer with everything a test looks at.
struct ReadResult {
    int code = 0;
    ZxProgram program;
    Messages msgs;
};
std::unique_ptr<ReadResult> ReadBytes(const std::vector<uint8_t>& bytes, const std::string& name);
std::unique_ptr<ReadResult> ReadPath(const std::string& path);

// Concatenates byte vectors.
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts);
// Repeats a message line n times ("block without header\r\n" x 2 …).
std::string Lines(const std::string& line, int n);

}  // namespace vemo::test
