/*
 * Keeps a profile in memory as ordered sections of ordered key/value entries. Load parses the file
 * line by line, merging repeated sections and keeping the first value of a repeated key. Find does
 * a case-insensitive lookup that the typed readers build on, and they fall back to the caller's
 * default. Writers update an entry in place or append one, and Text and Save serialise with CRLF.
 * A load-and-save round trip therefore keeps order but drops comment lines, lines without '=' and
 * keys before the first section.
 */
#include "settings/ini.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <sstream>

namespace vemo {

namespace {

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Converting to unsigned char before tolower keeps bytes above 127 valid arguments.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

}  // namespace

// Accepts leading blanks, an optional sign, at least one digit and trailing blanks only.
bool ParseProfileInteger(const std::string& text, int& value) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    long long v = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        v = v * 10 + (text[i] - '0');
        // Stops once past INT_MAX + 1 so the accumulator cannot overflow. INT_MAX + 1 itself
        // passes here so that "-2147483648" parses, while "2147483648" is then rejected by the
        // range check below.
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // "12 " parses, while "12abc" and "1 2" are rejected.
    if (i != text.size()) return false;
    if (negative) v = -v;
    if (v > INT_MAX || v < INT_MIN) return false;
    value = static_cast<int>(v);
    return true;
}

void IniFile::Load(std::string path) {
    path_ = std::move(path);
    sections_.clear();
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;
    std::string line;
    Section* current = nullptr;
    while (std::getline(in, line)) {
        // Strips the CR of CRLF files so that values do not end in '\r'.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string t = Trim(line);
        if (t.empty() || t[0] == ';') continue;
        if (t.front() == '[') {
            size_t close = t.find(']');
            // A header without ']' takes the rest of the line as its name, so "[Ops" names Ops;
            // text after ']' is ignored.
            std::string name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            current = nullptr;
            // A repeated header reopens the earlier section, so its keys merge with the ones
            // already read.
            for (auto& s : sections_)
                if (SameName(s.name, name)) current = &s;
            if (!current) {
                sections_.push_back({name, {}});
                current = &sections_.back();
            }
            continue;
        }
        // The line splits at the first '=', so "a=b=c" gives key "a" and value "b=c".
        size_t eq = t.find('=');
        // Lines without '=' and key lines before any section header are dropped.
        if (eq == std::string::npos || !current) continue;
        std::string key = Trim(t.substr(0, eq));
        std::string value = Trim(t.substr(eq + 1));
        bool replaced = false;
        for (auto& e : current->entries)
            if (SameName(e.key, key)) {  // the first occurrence wins, as in a profile reader
                replaced = true;
                break;
            }
        if (!replaced) current->entries.push_back({key, value});
    }
}

const IniFile::Entry* IniFile::Find(const std::string& section, const std::string& key) const {
    for (const auto& s : sections_) {
        if (!SameName(s.name, section)) continue;
        for (const auto& e : s.entries)
            if (SameName(e.key, key)) return &e;
    }
    return nullptr;
}

bool IniFile::HasKey(const std::string& section, const std::string& key) const {
    return Find(section, key) != nullptr;
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    const Entry* e = Find(section, key);
    int v = 0;
    // A value that is not an integer, such as "abc", gives def just as a missing key does.
    if (!e || !ParseProfileInteger(e->value, v)) return def;
    return v;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    // Any non-zero integer is true ("2" reads as true), while a non-integer value gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& def) const {
    const Entry* e = Find(section, key);
    return e ? e->value : def;
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    Section* sec = nullptr;
    // The loop does not stop at the first match, so the last section with this name is used; Load
    // merges repeats, so a loaded profile has one.
    for (auto& s : sections_)
        if (SameName(s.name, section)) sec = &s;
    if (!sec) {
        sections_.push_back({section, {}});
        sec = &sections_.back();
    }
    for (auto& e : sec->entries)
        if (SameName(e.key, key)) {
            e.value = value;  // keeps the spelling the file already had
            return;
        }
    sec->entries.push_back({key, value});
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

std::string IniFile::Text() const {
    std::ostringstream out;
    bool first = true;
    for (const auto& s : sections_) {
        // A blank line separates sections, with none before the first one.
        if (!first) out << "\r\n";
        first = false;
        out << '[' << s.name << "]\r\n";
        for (const auto& e : s.entries) out << e.key << '=' << e.value << "\r\n";
    }
    return out.str();
}

bool IniFile::Save() const {
    // A profile that was never loaded has no path, so there is nowhere to save it.
    if (path_.empty()) return false;
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    std::string text = Text();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    // The stream state after flush reports whether the write succeeded.
    return static_cast<bool>(out);
}

}  // namespace vemo
