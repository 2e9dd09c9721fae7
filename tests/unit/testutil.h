// Helpers shared by the unit tests: temporary folders, whole-file reads,
// running vemo-cli.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vemo::test {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);

// Runs a shell command line, returns its exit status; stdout+stderr into *output.
int RunCommand(const std::string& commandLine, std::string* output = nullptr);
// Quotes one argument for the shell.
std::string ShellQuote(const std::string& s);

// A TAP block (length, flag, payload, checksum) as the ROM saves it.
std::vector<uint8_t> TapBlock(uint8_t flag, const std::vector<uint8_t>& payload);
// A standard 17-byte header payload.
std::vector<uint8_t> HeaderPayload(uint8_t type, const std::string& name, uint16_t length,
                                   uint16_t param1, uint16_t param2);

}  // namespace vemo::test
