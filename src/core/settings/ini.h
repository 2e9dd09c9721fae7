// IniFile: a Windows profile file (sections in brackets, key=value lines).
//
// Section and key names match without regard to case, integers are decimal
// text, booleans are written 1/0 and read back as "non-zero is true". A
// missing file, section or key, or a value that is not an integer, gives the
// caller's default. Writing keeps the file's other sections, keys and their
// order, and writes CRLF line ends so that a Windows profile reader reads it.
//
//   vemo::IniFile ini;
//   ini.Load("/home/me/.config/vemo/vemo.INI");      // missing file: empty
//   int rate = ini.ReadInteger("Ops", "Frecuencia", 44100);
//   ini.WriteBool("Ops", "CD", true);
//   if (!ini.Save()) { /* "Unable to write to %s" */ }
#pragma once

#include <string>
#include <vector>

namespace vemo {

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::string path) { Load(std::move(path)); }

    // Reads the file; a missing or unreadable file leaves an empty profile.
    void Load(std::string path);
    // Writes the whole profile back to the path it was loaded from.
    bool Save() const;
    const std::string& Path() const { return path_; }

    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def) const;
    bool HasKey(const std::string& section, const std::string& key) const;

    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    void WriteString(const std::string& section, const std::string& key, const std::string& value);

    // The profile as it would be written (CRLF line ends).
    std::string Text() const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const Entry* Find(const std::string& section, const std::string& key) const;

    std::string path_;
    std::vector<Section> sections_;
};

// Parses the integer text of a profile value as the profile reader does:
// optional blanks and sign, then decimal digits. False when it is not one.
bool ParseProfileInteger(const std::string& text, int& value);

}  // namespace vemo
