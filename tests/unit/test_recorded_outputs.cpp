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
     "2fbf7f24ad7b16bf8ed1730d3cdc77214643007e7e4a1797f8bed33eaa1d975d"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=32 --set Bloques=2 --set Frecuencia=48000",
     "aa75c7148e24817f303a66269f55d1987a11c0a39a2a475ac05cac6e8f614207"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=28 --set Bloques=2",
     "83abc47f9f2c333c500f2f9ac66eed5d0b81d4451d3cda5e69a559fcd8b343c5"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=28 --set Bloques=1 --set Frecuencia=48000",
     "07eb7013132b91f8223204c67047427dd3907c1c97638dc0b0560c21165373f8"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=24 --set Bloques=1",
     "c1c2ffb9c8ec4df772ab01b06e27b3226dbeaf6838985d07070afbc2f8a8fd25"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=24 --set Bloques=2 --set Frecuencia=48000",
     "30d343656f91db1fb48f54a8eb5d373ab4ae9f5c2514e909c138f4e68000dcda"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Bloques=2",
     "1c05f9d1f4a92f3e6067ee693989abae85b6bff37cdec752429a91a25b6a04dc"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Bloques=1 --set Frecuencia=48000",
     "9723d487d5f662d8ab731f9db078eba94411d82b17e30e26324fafe263235642"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --set Bloques=1",
     "11b329a74bac799d5cde86e7cf62b035af31a810ba4f11d7e737618c08a1b3eb"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --set Bloques=2 --set Frecuencia=48000",
     "d48790033c533a999997b0f101ecb19a006abe62d370b28126baa39f944c67a2"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --set Bloques=2",
     "89f9fd20d84a82dbf5851a6a02e8fae7b59bb2d2fdb07515a6490c3a9399367b"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --set Bloques=1 --set Frecuencia=48000",
     "779daf61942b848f65643cead43c1d3e80ffdfdbedd6da015d8b67286e19ae84"},
    // A code FSK does not offer (the profile's default 2.75) uses code 12's lengths.
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=11",
     "89f9fd20d84a82dbf5851a6a02e8fae7b59bb2d2fdb07515a6490c3a9399367b"},
    // FskAlt (2.5 samples per bit): both rates, both schemes.
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=10 --set Bloques=1",
     "0fb7ee75cba130ef66203fda3ccd6ea428d228aa93803866ee4a03a9967f27df"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=10 --set Bloques=2",
     "a596d35718174ad61e86e8fc1ab110b576af2b52f0b2ad7b9a38945db5a209e8"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=10 --set Bloques=1 --set Frecuencia=48000",
     "53de7a313c43d642d78168f36ea757bdff29d613be8ad5d1edb21dfed4df535e"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=10 --set Bloques=2 --set Frecuencia=48000",
     "c0350c0b55bcc098b411137fdbca00dfbf19158fd074874a0bb61eb5edf13099"},
    // Every wave form; 16-bit stereo with the right channel reversed; polarity,
    // accelerated loader, no final tone, no loader, the check, half rate.
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Forma=0",
     "9e66f61ae12af99b9e545f0d2ccbe1f4e768a8de5e663692a25adad3dd081cda"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Forma=1",
     "a950dc06d1fefb7ac2ab71a4a55d6a9a58a2c6b1eadc80402f2531f3824173c7"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Forma=3",
     "dc3d5426b69faff097de15dd2a690fcc86a5b47a68a53abeadfb1aa3322af876"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Forma=4",
     "dc23ed862d85e88cb1e7d701fe1aed151b79283c86d1aa0759ac52dccaa7b517"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Forma=5",
     "d796c65536e8e58508e6fb1b94c25a9417b40d20f3703dfe1b31576357ad207d"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Forma=6",
     "0ca5c170748eb50e3fb243c198318fef2e9d4574c2faa1b2d291cbd0f3f2a4d6"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --set CD=1 --set Inv_derecho=1",
     "e52f67c130baf4d92cb577eb78be47c51f16fc5c46f19008849e6a9b5e5d87a4"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=10 --set CD=1 --set Frecuencia=48000",
     "6a3ef4a1fb915b32951fed1a1138bd15d6031627baf52526eba40e3ef3173852"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --set Invertida=1 --set Acelerar=1",
     "29439273625d69e5d6ab352dc26241807d12fa62666d0d215d9bce3ee7ae0e71"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --set Acelerar=1 --set Frecuencia=48000 --set Final=0",
     "03a640c9256187fb935d0a5ac38c416e5711b9ca4c41a1060e8d3618efebe03e"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=24 --set Cargador=0",
     "e8b18c013f41c09c81ca3c037b8c1739b04418d41b7fe6a7b149e70fcf20cf8a"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=24 --set control_chksum=0",
     "7e816209988acd7675a05ca1e7a434bdc59ede169c894e111620e313794c0a86"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=24 --set Divisor=1",
     "2c144b014b899f1cb3d0bf7339b8b03bcef2ebb8b50d066c83281d415e6a0da8"},
    // TZX output of a fast conversion.
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --tzx",
     "f034a586485056e42f36d38f77e7e3e348e283801b85f5754c4973c3e3cb6806"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=10 --set Frecuencia=48000 --tzx",
     "d9028055dfeee2bd28ce5a6ce2ca25000b4c4e622114a5ab23548524b5f4e7d6"},
    // Programs: BASIC and code in one range and in many blocks with the user's
    // edits, more than seven blocks in one range, an SBB stream, a screen.
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --clear 30000 --usr 25000 --poke 25001=7 --poke 0x61AA=255",
     "0130d1fffd84d4125050ba5fde902db271e72e8977971fedf3d939ff1f73ee1a"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --set Bloques=1 --blocks 0,1",
     "11b329a74bac799d5cde86e7cf62b035af31a810ba4f11d7e737618c08a1b3eb"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --set Bloques=2 --blocks 0,1",
     "dea1d1a54e03c50f184ec4f8cda888cf3b628afc54f99423a3155e4ad63101cc"},
    {"nine.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --set Bloques=1 --blocks 0,1,2,3,4,5,6",
     "8e9c09da23cd2c6306f9f216b694aeb9b677e35f09043a9db9017966e62ec723"},
    {"nine.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --set Bloques=2 --blocks 1,3,5",
     "f0e1a02db0273526da00106d176660443b6bab8b8cb1f90ea7509a484c75ddad"},
    {"code.sbb", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12",
     "23e2c32fd0d4cc9afe96169b43e43e158249fbd1cede49ba367fc2f48e6bb598"},
    {"screen.hex", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --set Bloques=1",
     "74b2c15413abb30e0dacbaab4062d0df14c929a2d21d47519ba134eac44697c9"},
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
