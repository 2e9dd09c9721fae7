/*
 * Builds test fixtures: a self-deleting temporary folder, whole-file binary reads and writes, a
 * shell runner that captures merged output, and the raw bytes of tape blocks. ShellQuote makes an
 * argument fit to embed in the command line that RunCommand hands to the shell. TapBlock wraps a
 * HeaderPayload or any data in a length, a flag and an XOR checksum.
 */
#include "testutil.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <sys/wait.h>

namespace vemo::test {

// Tries up to 100 names made from the process id and a random number; create_directory returns
// false when the name already exists, so a clash just moves on to the next try.
TempDir::TempDir() {
    std::random_device rd;
    for (int i = 0; i < 100; ++i) {
        auto p = std::filesystem::temp_directory_path() /
                 ("vemo-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        if (std::filesystem::create_directory(p)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

// path_ is always set here, since the constructor throws instead of leaving it empty.
TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(path_, ec);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file yields an empty vector, because the failed stream gives no characters.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        // Closes the quote, adds an escaped quote and reopens it, so it's becomes 'it'\''s'.
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

int RunCommand(const std::string& commandLine, std::string* output) {
    // Appending 2>&1 merges stderr into the pipe, so output holds both streams in arrival order.
    FILE* p = popen((commandLine + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf{};
    std::string out;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    int status = pclose(p);
    if (output) *output = out;
    // A child ended by a signal returns -1, the same as a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<uint8_t> TapBlock(uint8_t flag, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> b;
    // The length counts the flag and checksum too, so a 3-byte payload gives 5, written 05 00.
    const size_t len = payload.size() + 2;
    b.push_back(static_cast<uint8_t>(len));
    b.push_back(static_cast<uint8_t>(len >> 8));
    b.push_back(flag);
    // The checksum XORs the flag with every payload byte: flag 0xFF with {1,2,3} gives 0xFF^1^2^3
    // = 0xFF.
    uint8_t sum = flag;
    for (uint8_t x : payload) {
        b.push_back(x);
        sum ^= x;
    }
    b.push_back(sum);
    return b;
}

std::vector<uint8_t> HeaderPayload(uint8_t type, const std::string& name, uint16_t length, uint16_t p1,
                                   uint16_t p2) {
    // Unused name bytes stay spaces, and names longer than 10 characters are cut to 10.
    std::vector<uint8_t> h(17, ' ');
    h[0] = type;
    for (size_t i = 0; i < 10 && i < name.size(); ++i) h[1 + i] = static_cast<uint8_t>(name[i]);
    // Length, p1 and p2 are stored low byte first at offsets 11, 13 and 15.
    h[11] = static_cast<uint8_t>(length);
    h[12] = static_cast<uint8_t>(length >> 8);
    h[13] = static_cast<uint8_t>(p1);
    h[14] = static_cast<uint8_t>(p1 >> 8);
    h[15] = static_cast<uint8_t>(p2);
    h[16] = static_cast<uint8_t>(p2 >> 8);
    return h;
}

}  // namespace vemo::test
