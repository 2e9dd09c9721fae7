// Output bytes recorded from earlier builds: a conversion with the same input
// and settings must keep writing exactly the same file. Each row converts one
// generated fixture with vemo-cli and compares the SHA-256 of the output with
// the digest recorded when the row was added.
//
// To record a new row (or, after a deliberate change of output, a new digest):
//   VEMO_RECORD_OUTPUTS=1 build/tests/unit/vemo_unit_tests --gtest_filter='RecordedOutputs.*'
// prints every row with the digest the current build writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_readers_fixtures.h"
#include "testutil.h"

namespace vemo::test {
namespace {

struct Recorded {
    const char* input;     // a file the fixture scripts make
    const char* options;   // vemo-cli convert options
    const char* sha256;    // of the output file
};

// clang-format off
// Settings not named in a row are the defaults of a profile that does not exist.
const Recorded kRecorded[] = {
    // Normal conversion: TAP and TZX input, WAV and TZX output; the HiSpeed
    // options must not reach it.
    {"progcode.tap", "--set Conversor=0",
     "6648a09ff7c3764475212d14da4424f325a2249c82769076041405b406b62cd4"},
    {"progcode.tap", "--set Conversor=0 --tzx",
     "28a7c96e5f71cee744a4a01641cfdc80923fd611c5eaaef3d9c84ed158ca556c"},
    {"progcode.tap", "--set Conversor=0 --set Invertida=1 --set Final=0 --set CD=1 --set Frecuencia=48000 --set Divisor=1",
     "e3d80d56c1f914f11316db56a4c37bbbd0ec8a05d4a0b8d26bf2cf317c50adb8"},
    {"allkinds.tzx", "--set Conversor=0",
     "29949b45e274711c1a34ee1838720d4b7a634b9553bcb50641e11a22be1865ac"},
    {"listable.tzx", "--set Conversor=0 --tzx",
     "d0bd8bf76a0174ffce64e34d3705d7a429dbf14da0f230a78e1cca7aaa78990c"},
    // FSK, every code of the list at both rates, the scheme alternating.
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=32 --set Bloques=1",
     "b72167b0b2242b649a8b2d8c6d99a1ee79da29435efc315bcd7041da3207ac1f"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=32 --set Bloques=2 --set Frecuencia=48000",
     "a247aeddb383a16de5c93892b0c5dd1a217cc078215e4471dc1233fdc0c77c4c"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=28 --set Bloques=2",
     "a3028c29e63e5e24d3a9212537ca9b43d983aee811bb151dda7d6bbb30d8c255"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=28 --set Bloques=1 --set Frecuencia=48000",
     "56e2143d41011a79730bf2b98e45e2d10bb2b901fce8b4b2d1ee1ad2ac574272"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=24 --set Bloques=1",
     "56936b7372c56d504997cbddf93728d6a5b09376a59580b76ad01680856c95cd"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=24 --set Bloques=2 --set Frecuencia=48000",
     "faf87b568cd798b326a36d94cce9bc883d9a9149bac9d0fd0cdf82a56afe2af7"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Bloques=2",
     "9eee4228a7fc2070a8dab50e457671de1bf6713162be73f5e13df2d062908c1b"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Bloques=1 --set Frecuencia=48000",
     "bd0c89a9b5be9a3a5f573a88e357ce534f13f6e5caf93cbbf2b3e8975e6cd079"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --set Bloques=1",
     "6fcf03bd390e70d6762582edf05cfc93d8b6594aa41632a53aada65e0fb1b5f1"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --set Bloques=2 --set Frecuencia=48000",
     "a6a5d97cdcc6af243873838c345c4236ae3bd722a622d83899ab5987ad6482a3"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --set Bloques=2",
     "95ff29d70421b080fe5d67272202ca9d5a5b25c69fbf65e7cefbaf7a7137954f"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --set Bloques=1 --set Frecuencia=48000",
     "5c4bd418e3cf1babd6e4f503fe43077cf7c15bea1ee56ba17c144280898e8fcb"},
    // A code FSK does not offer (the profile's default 2.75) uses code 12's lengths.
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=11",
     "95ff29d70421b080fe5d67272202ca9d5a5b25c69fbf65e7cefbaf7a7137954f"},
    // FskAlt (2.5 samples per bit): both rates, both schemes.
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=10 --set Bloques=1",
     "7bf35e2f14bf2faf197f10e4ebc1bf1d6d919bf330d980aa071c9d891787ee88"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=10 --set Bloques=2",
     "14875238a2edc2c3f2c285930da36953454959e2232d03c1f7dc0abd9ba1f99a"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=10 --set Bloques=1 --set Frecuencia=48000",
     "63e1994408c9e7dc268cc876b50e9528ff26cf356c50c3a8deb3c073df6ca7dc"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=10 --set Bloques=2 --set Frecuencia=48000",
     "59a2dadcc3b80a6edc11a130cd530302a5ba1514ca23fb282d5b191571e6cefd"},
    // Every wave form; 16-bit stereo with the right channel reversed; polarity,
    // accelerated loader, no final tone, no loader, the check, half rate.
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Forma=0",
     "a47eb4085313913d71f930b23de63c2f992ae60d3323b27f83d3621edb50dc54"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Forma=1",
     "8a42ed8bb5c94c15090b8c32a9b59b4c7272d1d89bfdaa16a5fd9d442a575249"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Forma=3",
     "f6b0542f5970f1009ce37c9087949d04bdc8c2d0468241719e2b0e2b4dffd476"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Forma=4",
     "839c681bab4a217b097048373c2d027df2d596dc5630a6b73f5459252be73433"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Forma=5",
     "a258831344cfc3eaeedad1837359b5159df08a0253e3b1ad35592db1d0a294d9"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Forma=6",
     "b311b4e0005db8881bf669eb1d518d3a07254e7ca89ae8aa15fdc335474973e0"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --set CD=1 --set Inv_derecho=1",
     "ec8ba57c1a4c9cea62f82667fe1aa623305399184c42a29bd605b496ea968750"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=10 --set CD=1 --set Frecuencia=48000",
     "a3d2d4b92fbdc1196eedc4635f61b6624b8c683bb767bc46aa9eec5b2cced51a"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --set Invertida=1 --set Acelerar=1",
     "279eb196750c28b3c55e817c45e8afd8909a04598453a42a7898a8948652ee7a"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --set Acelerar=1 --set Frecuencia=48000 --set Final=0",
     "9ec926b582e826cc330de3ac9c4ba7d27d232bafc5ca87a58593e15f4a8ca1eb"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=24 --set Cargador=0",
     "e8b18c013f41c09c81ca3c037b8c1739b04418d41b7fe6a7b149e70fcf20cf8a"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=24 --set control_chksum=0",
     "eee428576e8a36d18dfad47748c6d7e106d7f6d263ab7fc19b47cc6abf9e8f53"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=24 --set Divisor=1",
     "7916caf6d32eeec355b0f727cabe0eed15d306512e8f992512affad3a41f2c7a"},
    // TZX output of a fast conversion.
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --tzx",
     "b1717f677343b203c0234a20462eba6a0ee39440f8e36c983cdb086701879b3e"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=10 --set Frecuencia=48000 --tzx",
     "292c519de13a37f4b744b5780440ec2b2e684e5c053eba3bdf0b3260e7f91435"},
    // Programs: BASIC and code in one range and in many blocks with the user's
    // edits, more than seven blocks in one range, an SBB stream, a screen.
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --clear 30000 --usr 25000 --poke 25001=7 --poke 0x61AA=255",
     "73f274f758c91a1f02e305356ad39deca1d763304798fbac2471e3e9e5d693ff"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --set Bloques=1 --blocks 0,1",
     "6fcf03bd390e70d6762582edf05cfc93d8b6594aa41632a53aada65e0fb1b5f1"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --set Bloques=2 --blocks 0,1",
     "12da28451fbb6f26af1e0e1a04962335ba7dde08873f7aeb68c255c47ea6229b"},
    {"nine.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --set Bloques=1 --blocks 0,1,2,3,4,5,6",
     "00e6ebfd534eea139b2b43d830ce7711e17684121419860990a8415cf3a7c41f"},
    {"nine.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --set Bloques=2 --blocks 1,3,5",
     "53d5780fbc135a1388e57f7b9d21b46aacf8705e8da52afbb45a1ae6f033e5af"},
    {"code.sbb", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12",
     "87d7b9af5f92b0fa28b930c0a4ed39e7c4815df0ac927562c45fed52eb1153b5"},
    {"screen.hex", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --set Bloques=1",
     "5addbb0dc4be0d0b43f45c2376a107e6ab79fe8ece01d947b0a836b71ee09ef2"},
};
// clang-format on

std::string Sha256Of(const std::string& path) {
    std::string out;
    if (RunCommand("sha256sum " + ShellQuote(path), &out) != 0) return "sha256sum failed: " + out;
    return out.substr(0, out.find(' '));
}

TEST(RecordedOutputs, SameInputAndSettingsWriteTheSameBytes) {
    const bool record = std::getenv("VEMO_RECORD_OUTPUTS") != nullptr;
    TempDir dir;
    const std::string profile = dir / "none.INI";  // never written: every key at its default
    int row = 0;
    for (const Recorded& r : kRecorded) {
        const std::string out = dir / ("out" + std::to_string(row++));
        std::string text;
        const int rc = RunCommand(std::string(VEMO_CLI_PATH) + " convert " + ShellQuote(Fixture(r.input)) +
                                      " --ini " + ShellQuote(profile) + " -o " + ShellQuote(out) + " " + r.options,
                                  &text);
        ASSERT_EQ(rc, 0) << r.input << " " << r.options << "\n" << text;
        const std::string digest = Sha256Of(out);
        if (record)
            std::printf("    {\"%s\", \"%s\", \"%s\"},\n", r.input, r.options, digest.c_str());
        else
            EXPECT_EQ(digest, r.sha256) << r.input << " " << r.options;
        std::filesystem::remove(out);
    }
    EXPECT_FALSE(std::filesystem::exists(profile));
}

}  // namespace
}  // namespace vemo::test
