// The technique and template rows. A technique that is not built yet has no
// encoder and templates without an image; its names, speeds and defaults are
// here all the same, since the dialog offers it.
#include "settings/techniques.h"

#include "rutinas_gen.h"
#include "zxcode/routines.h"
#include "zxwav/encoders.h"

namespace vemo {

namespace {

constexpr Rating G = Rating::Green, Y = Rating::Yellow, R = Rating::Red;
constexpr uint8_t kOneOrMany = SchemeBit(kOneBlock) | SchemeBit(kManyBlocks);
// As-original loading: the program's BASIC calls the routine once per LOAD
// through the printer channel (Milks reads each block's address from the
// signal; the others take it from a table behind the routine).
constexpr uint8_t kOriginal = SchemeBit(kAsOriginal);

// Speeds are samples-per-bit codes, 4 x samples per bit: 32 = 8, 14 = 3.5,
// 11 = 2.75, 4 = 1.33, 5 = 1.25 samples per bit.

}  // namespace

// clang-format off
const std::array<Technique, kMethodCount> kTechniques = {{
    {Method::Rom, "ROM", "ROM", "_ROM_",
     {{12, Y}, {10, R}}, 12, 0, false, kOneOrMany | kOriginal,
     TemplateId::Rom, {{TemplateId::RomAlt, CodeSet({10})}}, LoaderCall::Plain, EncodeRom,
     "One bit is encoded by the length between a rising edge and the follwing falling edge (the length of a positive pulse). If length of negative pulse is equal to positive one, data is encoded in the reverse wav too. This is the technic used by the loading rutine in spectrum ROM \nIf length of negative pulse is constant, the load will be faster. The code for the loading rutine is the simpliest."},
    {Method::Milks, "Milks", "Milks", "_MLK_",
     // 2.75 and 2.25 samples per bit load with MilksAlt, which times the
     // high half alone with a wait the screen's contention does not stretch
     // and splits a byte's work over two low halves; 2.5 and 1.75, whose
     // cycles may be one sample low and one high, with MilksPaged, whose
     // state is the page it waits in.
     {{14, G}, {11, Y}, {10, R}, {9, Y}, {7, R}}, 14, 0, true,
     kOneOrMany | kOriginal,
     TemplateId::Milks, {{TemplateId::MilksPaged, CodeSet({10, 7})}, {TemplateId::MilksAlt, CodeSet({11, 9})}},
     LoaderCall::Milks, EncodeMilks,
     "Same as ROM but a positive pulse encodes 2 bit at a time. Only3.5 sample/bit will work with both direct and reverse polarity.\n Milks loading routine is the only one in vemo that includes a header with address and size of each block.So it can emulate LOAD \"\" CODE.",
     CodeSet({14})},
    // The worked example: a built technique fills in `encode` here and its
    // templates' `image` and `tune` below.
    {Method::Fsk, "FSK", "FSK", "_FSK_",
     {{32, G}, {28, G}, {24, G}, {20, G}, {16, G}, {12, G}, {10, R}}, 12, 2, true, kOneOrMany | kOriginal,
     TemplateId::Fsk, {{TemplateId::FskAlt, CodeSet({10})}}, LoaderCall::Plain, EncodeFsk,
     "One bit is encoded by the length between two falling edges. It works reliablely in a wide range of speeds."},
    {Method::ShavingsSlow, "Shavings Slow", "S. Slow", "_SSL_",
     {{16, G}, {14, G}, {12, G}, {10, G}}, 12, 2, true, kOneOrMany | kOriginal,
     TemplateId::ShavingsSlow, {}, LoaderCall::Plain, EncodeShavingsSlow,
     "Same as FSK but a cicle encodes 2 bit  at a time. Cubic  or Saw waveform is prefered dependig on Spectrum model"},
    {Method::ShavingsDelta, "Shavings Delta", "S. Delta", "_SDE_",
     {{14, G}, {12, G}, {11, G}, {9, Y}, {7, R}}, 11, 0, false, kOneOrMany | kOriginal,
     // 2.75 and 2.25 samples per bit load with DeltaAlt, whose edge wait
     // the contention does not stretch (and so does a code the technique
     // does not list, which the encoder writes as 2.75); 1.75 with
     // DeltaFast, whose work at an edge fits in a two-sample cycle (the main
     // routine's neighbouring symbols' counts overlap at 48000 Hz under the
     // ULA's contention, and at 44100 Hz it kept less room for a speed
     // error). DeltaFast lives from $FDBF, as Raudo's routine does.
     TemplateId::ShavingsDelta, {{TemplateId::DeltaFast, CodeSet({7})}, {TemplateId::DeltaAlt, ~CodeSet({14, 12, 7})}},
     LoaderCall::Plain, EncodeShavingsDelta,
     "Same as FSK but a cicle encodes 2 bit at a time. The length of positive pulse is constant (1 or 2 samples). Beacuase of that it will work with direct and reverse polarity and aditional code for detecting polarity is not needed."},
    {Method::ShavingsRaudo, "Shavings Raudo", "S. Raudo", "_SRA_",
     {{11, G}, {10, G}, {9, G}, {7, Y}}, 9, 2, false, SchemeBit(kOneBlock) | kOriginal,
     TemplateId::ShavingsRaudo, {{TemplateId::RaudoAlt, CodeSet({7}), 48000}}, LoaderCall::Plain, EncodeShavingsRaudo,
     "Same as FSK but a cicle encodes 2 bit  at a time. A more efficient code in the loading rutine allows 27,428 bps!! into a realSpectrum.\n No multi block , no control checksum,"},
    {Method::Ultra, "Ultra", "Ultra", "_ULT_",
     {{12, G}, {8, Y}, {10, R}, {6, R}}, 12, 0, false, kOneOrMany,
     TemplateId::Ultra, {{TemplateId::UltraAlt, CodeSet({6, 10})}}, LoaderCall::Plain, nullptr,
     "Negative pulse encodes one bit and positive pulse encodes following bit. This technic requieres a fine adjustement of volmen and select the better wave form (0,3,4). But it's worth it : 22,050 bps can be achived"},
    {Method::NonPlusUltra, "Non Plus Ultra", "NPU", "_NPU_",
     {{10, Y}, {8, Y}, {7, Y}, {5, Y}}, 10, 0, true, kOneOrMany,
     TemplateId::NonPlusUltra, {{TemplateId::NpuAlt, CodeSet({5, 7})}}, LoaderCall::Plain, nullptr,
     "Same as Ultra but encodes 2 bits for pulse.\n "},
    {Method::Fi, "Fi", "Fi", "_FI__",
     {{32, G}, {28, G}, {24, G}, {20, Y}, {16, Y}, {12, R}}, 16, 0, true, kOneOrMany | kOriginal,
     TemplateId::Fi, {{TemplateId::FiAlt, CodeSet({12})}}, LoaderCall::Plain, EncodeFi,
     "One bit is encoded by the diference between the lengths of the positive pulse ande negative pulse of a cicle. Cicle length is constant. The same routine in memory can load data at diferent speeds. All others routines in vemo have parameters to be adjusted  for each speed."},
    {Method::FiQuadruple, "Fi Quadruple", "Fi Quadruple", "_FIQ_",
     // 2.75 samples per bit and below load with FiQuadAlt, which times the
     // low half (and the high half where one length is shared by two
     // symbols) with an edge wait the screen's contention does not stretch.
     {{14, G}, {12, Y}, {11, Y}, {10, Y}, {9, R}, {8, R}, {7, R}}, 14, 0, false, kOneOrMany | kOriginal,
     TemplateId::FiQuadruple, {{TemplateId::FiQuadAlt, CodeSet({11, 10, 9, 8, 7})}}, LoaderCall::Plain, EncodeFiQuadruple,
     "Same as Fi but encodes 2 bits at a time.",
     // A stored code the technique does not list is refused ("not
     // available yet") rather than written for a routine that does not
     // read it: the main template is tuned for 3.5 and 3 samples per bit.
     CodeSet({14, 12})},
    {Method::Manchester, "Manchester", "Manchester", "_MAN_",
     {{16, G}, {12, G}, {8, R}}, 16, 4, true, kOneOrMany,
     TemplateId::Manchester, {}, LoaderCall::EndPage, nullptr,
     "One bit is encoded by low and high levels syncronized with a clock frequency. See details in wikipedia\n Better Wave form: 4 equal energy"},
    {Method::ManchesterDiferencial, "Manchester Diferencial", "Man. diferencial", "_MDF_",
     {{16, G}, {12, G}, {8, R}}, 16, 4, true, kOneOrMany,
     TemplateId::ManchesterDiferencial, {}, LoaderCall::EndPage, nullptr,
     "One bit is encoded by low and high levels syncronized with a clock frequency. See details in wikipedia\n Better Wave form: 4 equal energy"},
    {Method::Escurrido, "Escurrido", "Escurrido", "_ESC_",
     {{10, G}, {8, R}, {6, R}, {4, R}}, 10, 4, false, kOneOrMany,
     // 2.25 samples per bit is not offered: its high halves, a sample
     // apart, cannot be told apart with margin (see tune_escurrido.cpp).
     TemplateId::Escurrido,
     {{TemplateId::EscurridoPaged, CodeSet({4})}, {TemplateId::EscurridoFast, CodeSet({6})},
      {TemplateId::EscurridoAlt, CodeSet({10})}},
     LoaderCall::Plain, EncodeEscurrido,
     "It works as Shavings Delta but more complicated to be faster ",
     // The main template is tuned for 2 samples per bit only; 1.5 samples
     // per bit loads with EscurridoFast, which does all its work at the
     // rising edge (a one-sample low half leaves none for the falling one),
     // and 1.33 with EscurridoPaged, whose state is the page it waits in.
     CodeSet({8})},
    // Ma Non Troppo: one fixed speed at 48000 Hz, the cubic wave form.
    {Method::Andante, "Andante (4000 bps)", "Andante", "_AND_",
     {}, 0, 2, true, kOneOrMany, TemplateId::Andante, {}, LoaderCall::Plain, nullptr, "???"},
    {Method::AllegroAgitato, "Allegro Agitato (6000 bps)", "Allegro Agitato", "_AGI_",
     {}, 0, 2, true, kOneOrMany, TemplateId::AllegroAgitato, {}, LoaderCall::Plain, nullptr, "???"},
    {Method::Vivace, "Vivace (8000 bps)", "Vivace", "_VIV_",
     {}, 0, 2, true, kOneOrMany, TemplateId::Vivace, {}, LoaderCall::Plain, nullptr, "???"},
    {Method::Presto, "Presto (11000 bps)", "Presto", "_PRE_",
     {}, 0, 2, true, kOneOrMany, TemplateId::Presto, {}, LoaderCall::Plain, nullptr, "???"},
    {Method::AllegroMaestoso, "Allegro Maestoso (6000 bps)", "Allegro Maestoso", "_MAE_",
     {}, 0, 2, true, kOneOrMany, TemplateId::AllegroMaestoso, {}, LoaderCall::EndPage, nullptr, "???"},
    {Method::AllegroScherzando, "Allegro Scherzando  (6000 bps)", "Allegro Scherzando", "_SCH_",
     {}, 0, 2, true, kOneOrMany, TemplateId::AllegroScherzando, {}, LoaderCall::Plain, nullptr, "???"},
}};

// Polarity: the routines without polarity detection read one polarity only
// (ROM main, NpuAlt); Shavings Delta reads both because its high pulse has
// a constant length. Milks detects it (its main routine times whole cycles;
// MilksAlt flips its waits' masks).
const std::array<TemplateRow, kTemplateCount> kTemplates = {{
    {TemplateId::Rom, "ROM", false, &rutinas::rom::image, TuneRom},
    {TemplateId::Milks, "Milks", true, &rutinas::milks::image, TuneMilks},
    {TemplateId::Fsk, "FSK", true, &rutinas::fsk::image, TuneFsk},
    {TemplateId::ShavingsSlow, "Shavings Slow", true, &rutinas::shavings_slow::image, TuneShavingsSlow},
    {TemplateId::ShavingsDelta, "Shavings Delta", true, &rutinas::shavings_delta::image, TuneShavingsDelta},
    {TemplateId::ShavingsRaudo, "Shavings Raudo", true, &rutinas::shavings_raudo::image, TuneShavingsRaudo},
    {TemplateId::Ultra, "Ultra", true, nullptr, nullptr},
    {TemplateId::NonPlusUltra, "Non Plus Ultra", true, nullptr, nullptr},
    {TemplateId::Fi, "Fi", true, &rutinas::fi::image, nullptr},
    {TemplateId::FiQuadruple, "Fi Quadruple", true, &rutinas::fi_quad::image, TuneFiQuadruple},
    {TemplateId::Manchester, "Manchester", true, nullptr, nullptr},
    {TemplateId::ManchesterDiferencial, "Manchester Diferencial", true, nullptr, nullptr},
    {TemplateId::Escurrido, "Escurrido", true, &rutinas::escurrido::image, TuneEscurrido},
    {TemplateId::Andante, "Andante", true, nullptr, nullptr},
    {TemplateId::AllegroAgitato, "Allegro Agitato", true, nullptr, nullptr},
    {TemplateId::Vivace, "Vivace", true, nullptr, nullptr},
    {TemplateId::Presto, "Presto", true, nullptr, nullptr},
    {TemplateId::AllegroMaestoso, "Allegro Maestoso", true, nullptr, nullptr},
    {TemplateId::AllegroScherzando, "Allegro Scherzando", true, nullptr, nullptr},
    {TemplateId::RomAlt, "RomAlt", true, &rutinas::rom_alt::image, TuneRom},
    {TemplateId::FskAlt, "FskAlt", true, &rutinas::fsk_alt::image, TuneFskAlt},
    {TemplateId::RaudoAlt, "RaudoAlt", true, &rutinas::raudo_alt::image, TuneRaudoAlt},
    {TemplateId::UltraAlt, "UltraAlt", true, nullptr, nullptr},
    {TemplateId::NpuAlt, "NpuAlt", false, nullptr, nullptr},
    {TemplateId::FiAlt, "FiAlt", true, &rutinas::fi_alt::image, TuneFiAlt},
    {TemplateId::FiQuadAlt, "FiQuadAlt", true, &rutinas::fi_quad_alt::image, TuneFiQuadAlt},
    {TemplateId::EscurridoAlt, "EscurridoAlt", true, &rutinas::escurrido_alt::image, TuneEscurridoAlt},
    {TemplateId::DeltaAlt, "DeltaAlt", true, &rutinas::delta_alt::image, TuneDeltaAlt},
    {TemplateId::DeltaFast, "DeltaFast", true, &rutinas::delta_fast::image, TuneDeltaFast},
    {TemplateId::EscurridoFast, "EscurridoFast", true, &rutinas::escurrido_fast::image, TuneEscurridoFast},
    {TemplateId::MilksAlt, "MilksAlt", true, &rutinas::milks_alt::image, TuneMilksAlt},
    {TemplateId::EscurridoPaged, "EscurridoPaged", true, &rutinas::escurrido_paged::image, TuneEscurridoPaged},
    {TemplateId::MilksPaged, "MilksPaged", true, &rutinas::milks_paged::image, TuneMilksPaged},
}};
// clang-format on

const Technique& TechniqueOf(int method) {
    if (method < 0) method = 0;
    if (method >= kMethodCount) method = static_cast<int>(Method::Presto);
    return kTechniques[static_cast<size_t>(method)];
}

const TemplateRow& TemplateOf(TemplateId id) { return kTemplates[static_cast<size_t>(id)]; }

TemplateId SelectTemplate(int method, int code, int sampleRate) {
    const Technique& t = TechniqueOf(method);
    const Alternate* a = t.alternates.Find(code, sampleRate);
    return a ? a->id : t.main;
}

bool TechniqueBuilt(int method, int code, int sampleRate) {
    const Technique& t = TechniqueOf(method);
    const bool mainBuilt = code >= 0 && code < 64 && ((t.mainOnly >> code) & 1);
    if (t.mainOnly && !mainBuilt && !t.alternates.Find(code, sampleRate)) return false;
    return t.encode != nullptr && TemplateOf(SelectTemplate(method, code, sampleRate)).image;
}

}  // namespace vemo
