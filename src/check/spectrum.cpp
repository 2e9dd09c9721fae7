// The Spectrum as a user has it: switched on, at the BASIC editor, LOAD ""
// typed on the keyboard. Only what every standard 48K ROM shares is used: the
// reset, the frame interrupt that scans the keyboard, the K channel of the
// channel table (its input routine is where the editor waits for a key), and
// LD-BYTES at $0556.
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "check/detail.h"

namespace vemo::check {

namespace {

constexpr uint16_t kChans = 23631;  // CHANS: the channel table, K first

// The K channel's input routine when the channel table is in place, or 0.
uint16_t KeyboardInput(const Machine& m) {
    const uint16_t chans = m.Peek16(kChans);
    if (chans < 0x4000 || chans > 0xFFF0 || m.Peek(static_cast<uint16_t>(chans + 4)) != 'K') return 0;
    const uint16_t input = m.Peek16(static_cast<uint16_t>(chans + 2));
    return input < 0x4000 ? input : 0;
}

bool RunPowerOn(Machine& m) {
    m.Reset();
    m.EnableFrameInterrupts(true);
    m.ReleaseKeys();
    m.SetCodeMap(nullptr);
    m.SetStops({});
    // The RAM test and the set-up take about 1.5 s on the Sinclair ROM; the
    // channel table appears on the way, and the editor then asks K for a key.
    const uint64_t limit = m.Now() + 10ull * m.ClockHz();
    while (m.Now() < limit) {
        m.Run(m.Now() + m.FrameLength());
        if (const uint16_t input = KeyboardInput(m)) {
            m.SetStops({input});
            const bool ready = m.Run(limit) == StopReason::kStopAddress;
            m.SetStops({});
            return ready;
        }
    }
    return false;
}

struct PowerOnKey {
    std::vector<uint8_t> rom;
    Model model;
    bool contention;
    bool operator<(const PowerOnKey& o) const {
        return std::tie(model, contention, rom) < std::tie(o.model, o.contention, o.rom);
    }
};

}  // namespace

bool PowerOn(Machine& m, const std::vector<uint8_t>& rom) {
    // Every check starts from the same state; it is made once per ROM.
    static std::mutex lock;
    static std::map<PowerOnKey, std::shared_ptr<const Machine::State>> made;
    const PowerOnKey key{rom, m.GetModel(), m.Contention()};
    std::shared_ptr<const Machine::State> state;
    {
        std::lock_guard<std::mutex> g(lock);
        auto it = made.find(key);
        if (it != made.end()) state = it->second;
    }
    if (!state) {
        if (!RunPowerOn(m)) return false;
        state = std::make_shared<const Machine::State>(m.Save());
        std::lock_guard<std::mutex> g(lock);
        made.emplace(key, state);
    }
    m.Restore(*state);
    m.EnableFrameInterrupts(true);
    m.ReleaseKeys();
    return true;
}

namespace {

constexpr uint16_t kELine = 23641;  // E_LINE: the line being edited
constexpr uint8_t kLoadToken = 0xEF;

// One key (or a shifted pair) down for two frames, then up for six: the ROM
// reads the keyboard once a frame and takes a key as new only when it was up
// for five frames, so the same key can follow itself. True when LOAD reached
// LD-BYTES on the way (a stop).
bool Type(Machine& m, std::initializer_list<Key> keys) {
    for (Key k : keys) m.PressKey(k);
    const bool down = m.Run(m.Now() + 2ull * m.FrameLength()) == StopReason::kStopAddress;
    m.ReleaseKeys();
    return down || m.Run(m.Now() + 6ull * m.FrameLength()) == StopReason::kStopAddress;
}

}  // namespace

bool TypeLoad(Machine& m) {
    using namespace keys;
    m.SetStops({kLdBytes});
    // A ROM with keyword entry makes J the keyword LOAD at the start of a
    // line; a ROM that takes keywords spelled out took a letter: rub it out
    // and spell LOAD. SYMBOL SHIFT with P is the quote.
    bool started = Type(m, {kJ});
    if (!started && m.Peek(m.Peek16(kELine)) != kLoadToken) {
        started = Type(m, {kCapsShift, Key{4, 0}});  // DELETE
        for (Key k : {Key{6, 1}, Key{5, 1}, Key{1, 0}, Key{1, 2}})  // L O A D
            if (!started) started = Type(m, {k});
    }
    if (!started) started = Type(m, {kSymbolShift, kP});
    if (!started) started = Type(m, {kSymbolShift, kP});
    if (!started) started = Type(m, {kEnter});
    // LOAD "" reaches LD-BYTES within a frame of ENTER.
    if (!started) started = m.Run(m.Now() + 50ull * m.FrameLength()) == StopReason::kStopAddress;
    m.ReleaseKeys();
    m.SetStops({});
    return started;
}

uint16_t EditorInput(const Machine& m) { return KeyboardInput(m); }

}  // namespace vemo::check
