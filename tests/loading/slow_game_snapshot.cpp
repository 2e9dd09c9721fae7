// A real program through a snapshot: a game of ../shared/games is loaded in
// our whole-Spectrum check from its own tape at ROM speed, and a Z80
// snapshot is taken when PC reaches the game's start (24000), as one saves a
// snapshot in an emulator. That snapshot,
// converted with the default technique, loads and restores; then the game
// runs on for a few seconds, side by side with a second machine that starts
// from the snapshot file itself at the same moment of the frame. Both must
// stay out of BASIC and end with the same registers and RAM (the screen
// bytes the load does not restore aside).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "check/detail.h"
#include "loadutil.h"
#include "settings/ini.h"
#include "snapshot_util.h"

namespace vemo::test {
namespace {

constexpr uint16_t kGameStart = 24000;
constexpr double kRunOnSeconds = 3.0;

// The default settings' fast technique, or FSK at its fastest green speed
// while the default one is not built.
ConversionSettings DefaultFastSettings() {
    ConversionSettings s;
    IniFile ini;
    LoadSettings(s, ini);
    s.Conversor = 1;
    Rederive(s);
    if (!TechniqueBuilt(s.Method, s.Muestras, s.SampleRate)) {
        s.MetodoHI = static_cast<int>(Method::Fsk);
        s.Muestras = 12;
        Rederive(s);
    }
    return s;
}

// A machine past power-on with LOAD "" typed and the signal playing, run
// until PC is at stop. "" or why it stopped elsewhere.
std::string PlayUntil(check::Machine& m, const std::vector<uint8_t>& rom, const check::Signal& sig, uint16_t stop) {
    if (!check::PowerOn(m, rom)) return "the ROM did not reach its editor";
    const uint16_t editor = check::EditorInput(m);
    if (!check::TypeLoad(m)) return "LOAD \"\" did not start";
    m.AttachSignal(&sig, m.Now());
    m.SetStops({stop, 0x0008, editor});
    const uint64_t limit = m.Now() + static_cast<uint64_t>((sig.Seconds() + 2.0) * m.ClockHz());
    const check::StopReason why = m.Run(limit);
    const uint16_t pc = m.Reg(regPC);
    if (why == check::StopReason::kStopAddress && pc == stop) return "";
    char text[96];
    std::snprintf(text, sizeof text, "stopped at PC $%04X after %.1f s", pc,
                  static_cast<double>(m.SignalTime(m.Now())) / check::kClockHz);
    return text;
}

// Runs until the clock reaches limit; "" or where the program left its own
// code for the ROM's error restart, its editor or the reset address.
std::string RunOn(check::Machine& m, uint16_t editor, uint64_t limit) {
    m.SetStops({0x0000, 0x0008, editor});
    if (m.Run(limit) == check::StopReason::kTimeLimit) return "";
    char text[64];
    std::snprintf(text, sizeof text, "reached $%04X", m.Reg(regPC));
    return text;
}

class GameSnapshot : public ::testing::TestWithParam<const char*> {};

TEST_P(GameSnapshot, RestoredGameRunsAsTheSnapshotDoes) {
    if (!HaveRom()) GTEST_SKIP() << "no ROM";
    const std::string path = std::string(VEMO_SHARED_DIR) + "/games/" + GetParam();
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
    std::vector<uint8_t> rom;
    Messages msgs;
    ASSERT_EQ(check::ReadRom(rom, msgs, check::kDefaultRom), 0);
    const ConversionSettings settings = DefaultFastSettings();
    std::printf("%s: %s at code %d\n", GetParam(), TechniqueOf(settings.Method).listName, settings.Muestras);

    // 1. The game's own tape at ROM speed: its BASIC loads SCREEN$ and CODE
    // and starts the game.
    ConversionSettings normal = NormalSettings();
    const check::Signal gameSignal = SignalOf(ConvertToMemory(normal, path), 1);
    check::Machine loaded(check::Model::k48, rom);
    ASSERT_EQ(PlayUntil(loaded, rom, gameSignal, kGameStart), "") << "loading the game";
    std::printf("the game's tape reached %u after %.1f s\n", kGameStart,
                static_cast<double>(loaded.SignalTime(loaded.Now())) / check::kClockHz);

    // 2. The snapshot at the game's start, as an emulator saves it.
    SnapState taken;
    taken.regs = loaded.GetRegisters();
    taken.border = loaded.Border();
    for (int bank : {5, 2, 0}) std::memcpy(taken.Bank(bank), loaded.Bank(bank), 16384);
    const std::vector<uint8_t> z80 = WriteSnapState(taken, ".z80");

    // 3. The snapshot converted and loaded: at its PC the machine is the snapshot.
    SnapConversion c;
    ConvertSnapshotFile(c, z80, "game.z80", settings);
    const SnapState want = SnapStateOf(z80, "game.z80");
    const check::Signal sig = SignalOf(c.wav, settings.Polarity);
    check::Machine restored(check::Model::k48, rom);
    ASSERT_EQ(PlayUntil(restored, rom, sig, want.regs.PC), "") << "loading the snapshot";
    check::Outcome atPc;
    atPc.registers = restored.GetRegisters();
    atPc.memory = restored.AddressSpace();
    ASSERT_EQ(Differences(atPc, want, c.plan), "");
    // What the tape sends that a run-length code would not: bytes in runs of
    // eight or more equal ones.
    size_t runs = 0;
    const uint8_t* sent = c.program.MemoryImage();
    const size_t count = c.plan.blockEnd - 0x4000u;
    for (size_t i = 0; i < count;) {
        size_t j = i;
        while (j < count && sent[j] == sent[i]) ++j;
        if (j - i >= 8) runs += j - i;
        i = j;
    }
    std::printf("restored at PC $%04X after %.1f s (loader %.1f s); %zu bytes sent, %zu in runs of 8+\n",
                want.regs.PC, static_cast<double>(restored.SignalTime(restored.Now())) / check::kClockHz,
                c.loaderSeconds, count, runs);

    // 4. The game runs on, beside the snapshot file's own state started at the
    // same T-state of the frame with the same signal on EAR.
    check::Machine reference(check::Model::k48, rom);
    check::Machine::State from = restored.Save();
    from.ram = want.banks;
    from.registers = want.regs;
    from.border = want.border;
    reference.Restore(from);
    reference.EnableFrameInterrupts(true);
    reference.AttachSignal(&sig, restored.SignalStart());
    const uint16_t editor = check::EditorInput(restored);
    const uint64_t limit = restored.Now() + static_cast<uint64_t>(kRunOnSeconds * restored.ClockHz());
    EXPECT_EQ(RunOn(reference, editor, limit), "") << "the snapshot itself";
    EXPECT_EQ(RunOn(restored, editor, limit), "") << "the restored game";

    check::Outcome mine;
    mine.registers = restored.GetRegisters();
    mine.memory = restored.AddressSpace();
    SnapState theirs;
    theirs.regs = reference.GetRegisters();
    for (int bank : {5, 2, 0}) std::memcpy(theirs.Bank(bank), reference.Bank(bank), 16384);
    EXPECT_EQ(Differences(mine, theirs, c.plan), "") << "after " << kRunOnSeconds << " s";
    // The game's code ran: its screen is no longer the loading screen.
    size_t screenChanged = 0, gapStillDifferent = 0;
    for (uint16_t a = 0x4000; a < 0x5B00; ++a) screenChanged += reference.Peek(a) != want.Bank(5)[a - 0x4000];
    for (const RestoreGap& g : c.plan.gaps)
        for (int i = g.offset; i < g.offset + g.length; ++i)
            gapStillDifferent += restored.Bank(g.bank)[i] != reference.Bank(g.bank)[i];
    std::printf("after %.1f s: PC $%04X, %zu screen bytes changed, %zu bytes not restored still differ\n",
                kRunOnSeconds, reference.Reg(regPC), screenChanged, gapStillDifferent);
    EXPECT_GT(screenChanged, 0u);
}

INSTANTIATE_TEST_SUITE_P(Games, GameSnapshot, ::testing::Values("sami_troid.tap", "nightmare_on_halloween.tap"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             std::string n = i.param;
                             return n.substr(0, n.find('.'));
                         });

}  // namespace
}  // namespace vemo::test
