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
     "e1ca493acb8a3463b3916a1dab7bc6e170b8017632166419c46e763f61c17c8d"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=32 --set Bloques=2 --set Frecuencia=48000",
     "91bb66afd5ea6a9eee99ebcdf0cf1a7c71c74425332a79f89750e0fc56c88f87"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=28 --set Bloques=2",
     "c234c0368fdc4b6cf933128c8ee844762a5e3a74e4f522a3d4acf93c5eaced6b"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=28 --set Bloques=1 --set Frecuencia=48000",
     "001829e7465da0b7ad869895888159372334ff69cec547f2417415aa5f04ea31"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=24 --set Bloques=1",
     "dcf4f6821f3e6d05800011382ff819242bf1c736f84d3e7077f0830bbad1e086"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=24 --set Bloques=2 --set Frecuencia=48000",
     "f3dee8290c3e58bd3e51f9c551351f04399060722d5f2e40e6b61e18db34c15d"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Bloques=2",
     "5282235e0b6322e111a54b66cb958c605df99fd98c5e0e22b9453542e4431d71"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Bloques=1 --set Frecuencia=48000",
     "04b112aa51ef3323add71d6d91ddc68f92462366e7f3fd7f645e580e7a12f426"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --set Bloques=1",
     "ac1b7440b27656bb360962672ace34a55bc4cc8d445456742d4e5c3a53107b4b"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --set Bloques=2 --set Frecuencia=48000",
     "17ecb26cfe4847c8238f4214f160e8a0b439c1a67d5d3c24d08dc276a083a00e"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --set Bloques=2",
     "2e6dd1576feea4fd0cd9552d3f22b764db4a5acde26d142b2634a55010979587"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --set Bloques=1 --set Frecuencia=48000",
     "331c0a6b736d4148b1b46a5f88d5bcb2caa99d2da86eb9e07c665800ce38c35c"},
    // A code FSK does not offer (the profile's default 2.75) uses code 12's lengths.
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=11",
     "2e6dd1576feea4fd0cd9552d3f22b764db4a5acde26d142b2634a55010979587"},
    // FskAlt (2.5 samples per bit): both rates, both schemes.
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=10 --set Bloques=1",
     "b81740132aa2967f9f55d6cb63c91633bbc2701951b5fd72048a143c33a67967"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=10 --set Bloques=2",
     "c040b3e5d345dfae4603761cd8ac7756b943be70d2ba843c09810a04e1903fa3"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=10 --set Bloques=1 --set Frecuencia=48000",
     "ccd7004d77b44d4b9cb1ff06e15687e968183cd9e4b3a63b06ac2489e60721b5"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=10 --set Bloques=2 --set Frecuencia=48000",
     "ce4b588fd66f02bf64d8cc5ec4c3b185b17732506948365c829743cf92375de8"},
    // Every wave form; 16-bit stereo with the right channel reversed; polarity,
    // accelerated loader, no final tone, no loader, the check, half rate.
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Forma=0",
     "b8ded478b8e5d61b154bd59e30346f49af47eb21f707dbcae2f54e8f22894138"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Forma=1",
     "122d305994f68c62ad93d85998053afeffa8b6a31394d97dd7e3827e9fc08005"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Forma=3",
     "8b1b7a5775eacb93ee3ffa446c4295dbe3aeddca0dae24811590c882730426ea"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Forma=4",
     "0c2fe47114c9a621cb7c3b29ef5a6df68e591ef7ca26965b5e500accf95a7a65"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Forma=5",
     "80300c54744e1984d91614c7b35cb5b04b692d41a314e93cf3e293e1ea6aae2d"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=20 --set Forma=6",
     "594fbeb604dd285c8f5fda47f95c043657f47aa2f5538d1a47dcdff01096897c"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --set CD=1 --set Inv_derecho=1",
     "bb8e9990a289147fd64212f787bcd5ff6ee877bfed9611e1c3def88ab629abe9"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=10 --set CD=1 --set Frecuencia=48000",
     "2b3054ce49d2cef35fb1fa85e8cb9c2aefe22a7d3604b8e4041bf05424bb1467"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --set Invertida=1 --set Acelerar=1",
     "7c2138152c0df13f296f70fc035fb7634c4e799b611ac65393cd53fe9fdbc327"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --set Acelerar=1 --set Frecuencia=48000 --set Final=0",
     "5809674bceb3b35ae0a9606ac3913b2e351ce893a252adc7156b22cdbbd3892b"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=24 --set Cargador=0",
     "e8b18c013f41c09c81ca3c037b8c1739b04418d41b7fe6a7b149e70fcf20cf8a"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=24 --set control_chksum=0",
     "0d68a459e71dfd4316343c19b147c16f7bca18160dd47c446b5ccead2bd15cc0"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=24 --set Divisor=1",
     "f73b5e17ebb491f07976af02fda7f988cb26055425af17f8436e9dee6e10144b"},
    // TZX output of a fast conversion.
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --tzx",
     "4c196b026085d19f8cdfceeb4e5dbca9ad51df3d9123580e579365039658bace"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=10 --set Frecuencia=48000 --tzx",
     "d77eda5123a5ad80544e97268b65f099dadbf7ce04203583eac0a6036b5ed8d5"},
    // Programs: BASIC and code in one range and in many blocks with the user's
    // edits, more than seven blocks in one range, an SBB stream, a screen.
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --clear 30000 --usr 25000 --poke 25001=7 --poke 0x61AA=255",
     "a42d43e6c0f20532a4c77133c18ada356aa946e0e6a2dd26ff83127a310f7c32"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --set Bloques=1 --blocks 0,1",
     "ac1b7440b27656bb360962672ace34a55bc4cc8d445456742d4e5c3a53107b4b"},
    {"progcode.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --set Bloques=2 --blocks 0,1",
     "f86e2cc68f11007b1855c71f430b730ff2cf87c9ce4c85be88c12396b2ffb5f5"},
    {"nine.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --set Bloques=1 --blocks 0,1,2,3,4,5,6",
     "71bc20b86f3bbd8438a22db0f72f488013a881ee37b072b8b92c5d3e91f98d1e"},
    {"nine.tap", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12 --set Bloques=2 --blocks 1,3,5",
     "1197331aa52196a50b22935ac47dbfde7ace249e965fb4d8d33777a993884116"},
    {"code.sbb", "--set Conversor=1 --set MetodoHI=2 --set Muestras=12",
     "799bd4fa369677a9cb35943e270004f06127877970fcf84299c402356e2aa0bc"},
    {"screen.hex", "--set Conversor=1 --set MetodoHI=2 --set Muestras=16 --set Bloques=1",
     "b49c0ecf4620e157e3be9efd797e78751419108bf5a01c256bdd78cc59e80678"},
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
