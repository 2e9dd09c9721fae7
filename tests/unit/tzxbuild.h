// TzxBuilder: writes TZX images block by block for the tests, one method per
// block kind of the TZX format. Lengths are little-endian as the format says.
//
//   vemo::test::TzxBuilder t;
//   t.Standard(1000, vemo::test::TapBody(0xFF, {1, 2, 3}));
//   t.PureTone(2168, 11);
//   vemo::test::WriteFile(path, t.Bytes());
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace vemo::test {

// Every public method appends to b_ and returns *this, so calls chain and blocks appear in the
// image in call order; nothing checks that the values make a valid block.
class TzxBuilder {
public:
    // The file header is the signature text, 0x1A, and two version bytes, 1 and 20.
    TzxBuilder() { b_ = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20}; }
    // The whole image, the 10-byte file header first.
    const std::vector<uint8_t>& Bytes() const { return b_; }

    // 0x10: pause (ms) and a tape block (flag, data, checksum).
    TzxBuilder& Standard(uint16_t pause, const std::vector<uint8_t>& body) {
        // The length field is 16 bits, so the body must stay under 65536 bytes for it to match.
        Id(0x10); W16(pause); W16(static_cast<uint16_t>(body.size())); Raw(body); return *this;
    }
    // 0x11: turbo speed data, every timing given.
    TzxBuilder& Turbo(uint16_t pilot, uint16_t sync1, uint16_t sync2, uint16_t zero, uint16_t one,
                      uint16_t pilotPulses, uint8_t lastBits, uint16_t pause, const std::vector<uint8_t>& data) {
        Id(0x11); W16(pilot); W16(sync1); W16(sync2); W16(zero); W16(one); W16(pilotPulses);
        // The data length is a 24-bit field: 0x012345 bytes are written 45 23 01.
        b_.push_back(lastBits); W16(pause); W24(static_cast<uint32_t>(data.size())); Raw(data); return *this;
    }
    TzxBuilder& PureTone(uint16_t pulse, uint16_t count) { Id(0x12); W16(pulse); W16(count); return *this; }
    TzxBuilder& Pulses(std::initializer_list<uint16_t> lengths) {
        // The pulse count is one byte, so only up to 255 lengths are counted correctly.
        Id(0x13); b_.push_back(static_cast<uint8_t>(lengths.size()));
        for (uint16_t l : lengths) W16(l);
        return *this;
    }
    // The same layout as Turbo without the pilot and sync timings.
    TzxBuilder& PureData(uint16_t zero, uint16_t one, uint8_t lastBits, uint16_t pause,
                         const std::vector<uint8_t>& data) {
        Id(0x14); W16(zero); W16(one); b_.push_back(lastBits); W16(pause);
        W24(static_cast<uint32_t>(data.size())); Raw(data); return *this;
    }
    TzxBuilder& Direct(uint16_t tps, uint16_t pause, uint8_t lastBits, const std::vector<uint8_t>& data) {
        Id(0x15); W16(tps); W16(pause); b_.push_back(lastBits); W24(static_cast<uint32_t>(data.size()));
        Raw(data); return *this;
    }
    // The caller supplies the whole block body; only its 32-bit length is prefixed.
    TzxBuilder& Csw(const std::vector<uint8_t>& payload) { Id(0x18); W32(static_cast<uint32_t>(payload.size())); Raw(payload); return *this; }
    TzxBuilder& Generalized(const std::vector<uint8_t>& payload) { Id(0x19); W32(static_cast<uint32_t>(payload.size())); Raw(payload); return *this; }
    TzxBuilder& Pause(uint16_t ms) { Id(0x20); W16(ms); return *this; }
    TzxBuilder& GroupStart(const std::string& name) { Id(0x21); Str8(name); return *this; }
    TzxBuilder& GroupEnd() { Id(0x22); return *this; }
    // A negative offset is stored in two's complement: -2 becomes FE FF.
    TzxBuilder& Jump(int16_t rel) { Id(0x23); W16(static_cast<uint16_t>(rel)); return *this; }
    TzxBuilder& LoopStart(uint16_t n) { Id(0x24); W16(n); return *this; }
    TzxBuilder& LoopEnd() { Id(0x25); return *this; }
    // A 16-bit entry count comes first, then each entry as a signed 16-bit offset.
    TzxBuilder& CallSequence(std::initializer_list<int16_t> calls) {
        Id(0x26); W16(static_cast<uint16_t>(calls.size()));
        for (int16_t c : calls) W16(static_cast<uint16_t>(c));
        return *this;
    }
    TzxBuilder& Return() { Id(0x27); return *this; }
    TzxBuilder& Select(const std::vector<uint8_t>& body) { Id(0x28); W16(static_cast<uint16_t>(body.size())); Raw(body); return *this; }
    // A 4-byte length of zero and no body follow the id.
    TzxBuilder& Stop48() { Id(0x2A); W32(0); return *this; }
    // A length of 1, then the single level byte.
    TzxBuilder& SignalLevel(uint8_t level) { Id(0x2B); W32(1); b_.push_back(level); return *this; }
    TzxBuilder& Text(const std::string& t) { Id(0x30); Str8(t); return *this; }
    TzxBuilder& Message(uint8_t secs, const std::string& t) { Id(0x31); b_.push_back(secs); Str8(t); return *this; }
    TzxBuilder& ArchiveInfo(const std::string& title) {
        // The length counts the string count byte, the text id byte, the title's length byte and
        // the title: "Ab" gives 5.
        Id(0x32); W16(static_cast<uint16_t>(title.size() + 3)); b_.push_back(1); b_.push_back(0); Str8(title); return *this;
    }
    TzxBuilder& Hardware() { Id(0x33); b_.push_back(1); b_.push_back(0); b_.push_back(1); b_.push_back(1); return *this; }
    TzxBuilder& EmulationInfo() { Id(0x34); for (int i = 0; i < 8; ++i) b_.push_back(0); return *this; }
    TzxBuilder& CustomInfo(const std::string& ident, const std::vector<uint8_t>& payload) {
        // resize pads short idents with spaces and cuts long ones, so the field is always 16
        // bytes.
        Id(0x35); std::string id16 = ident; id16.resize(16, ' '); Raw({id16.begin(), id16.end()});
        W32(static_cast<uint32_t>(payload.size())); Raw(payload); return *this;
    }
    // One zero byte, then a 24-bit payload length.
    TzxBuilder& Snapshot(const std::vector<uint8_t>& payload) { Id(0x40); b_.push_back(0); W24(static_cast<uint32_t>(payload.size())); Raw(payload); return *this; }
    // Id 0x5A is 'Z', so this block repeats the 10-byte file header exactly.
    TzxBuilder& Glue() { Id(0x5A); Raw({'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20}); return *this; }
    TzxBuilder& RawBytes(const std::vector<uint8_t>& bytes) { Raw(bytes); return *this; }

private:
    void Id(uint8_t id) { b_.push_back(id); }
    // Low byte first; W24 and W32 build on this.
    void W16(uint16_t v) { b_.push_back(static_cast<uint8_t>(v)); b_.push_back(static_cast<uint8_t>(v >> 8)); }
    void W24(uint32_t v) { W16(static_cast<uint16_t>(v)); b_.push_back(static_cast<uint8_t>(v >> 16)); }
    void W32(uint32_t v) { W16(static_cast<uint16_t>(v)); W16(static_cast<uint16_t>(v >> 16)); }
    void Raw(const std::vector<uint8_t>& v) { b_.insert(b_.end(), v.begin(), v.end()); }
    // The length prefix is one byte, so strings must stay at or below 255 characters.
    void Str8(const std::string& s) { b_.push_back(static_cast<uint8_t>(s.size())); Raw({s.begin(), s.end()}); }

    // The reference from Bytes sees later appends but may be invalidated by them.
    std::vector<uint8_t> b_;
};

// A tape block body as a TZX standard block carries it: flag, data, checksum.
inline std::vector<uint8_t> TapBody(uint8_t flag, const std::vector<uint8_t>& data) {
    // Matches TapBlock minus its 2-byte length, since Standard writes the length itself.
    std::vector<uint8_t> b{flag};
    uint8_t sum = flag;
    for (uint8_t x : data) { b.push_back(x); sum ^= x; }
    b.push_back(sum);
    return b;
}

}  // namespace vemo::test
