// The technique table: one row per encoding technique and one per loader
// routine template. Everything vemo knows about a technique lives in its row:
// the names the dialog, the status bar and the output file names use; the
// speeds it offers with their ratings; its defaults and restrictions; which
// template its loader routine is and when an alternate replaces it; how the
// template is tuned; which encoder writes its data blocks. Settings, the
// settings dialog, its pictures, the loader construction and the data block
// dispatch all read the rows; none of them switches on a technique number.
//
//   const vemo::Technique& t = vemo::TechniqueOf(settings.Method);
//   t.listName;                              // "FSK"
//   t.offers.RatingOf(12);                   // Rating::Green
//   vemo::TemplateId id = vemo::SelectTemplate(t.method, 10, 44100);  // TemplateId::FskAlt
//   vemo::TemplateOf(id).image->length;      // routine bytes, from the template's labels
//
// Adding a technique: write its routine as src/core/rutinas/NAME.asm (the
// opening include writes header and stub; see opening.inc), its encoder
// (zxwav/encode_NAME.cpp) and its tuning (zxcode/tune_NAME.cpp), then fill in
// its rows in techniques.cpp: the technique row's `encode` and the template
// rows' `image` and `tune`. FSK is the worked example.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace vemo {

class AudioSink;
struct RoutineBuffer;
struct TemplateImage;
struct BlockEncoding;

// The nineteen techniques: 0..12 HiSpeed, in the order of the dialog's list,
// 13..18 Ma Non Troppo. The settings keep them as numbers (Method, MetodoHI).
#define VEMO_TECHNIQUE_NAMES(X) \
    X(Rom) \
    X(Milks) \
    X(Fsk) \
    X(ShavingsSlow) \
    X(ShavingsDelta) \
    X(ShavingsRaudo) \
    X(Ultra) \
    X(NonPlusUltra) \
    X(Fi) \
    X(FiQuadruple) \
    X(Manchester) \
    X(ManchesterDiferencial) \
    X(Escurrido) \
    X(Andante) \
    X(AllegroAgitato) \
    X(Vivace) \
    X(Presto) \
    X(AllegroMaestoso) \
    X(AllegroScherzando)
#define VEMO_TECHNIQUE_NAME(n) n,
enum class Method : uint8_t { VEMO_TECHNIQUE_NAMES(VEMO_TECHNIQUE_NAME) };
constexpr int kMethodCount = 19;
constexpr int kHiSpeedMethodCount = 13;
constexpr int kMoreMethodCount = 6;  // Ma Non Troppo
constexpr int kFirstMoreMethod = 13;

// The 19 main templates (in Method order, with the techniques' names) and the 12 alternates.
enum class TemplateId : uint8_t {
    VEMO_TECHNIQUE_NAMES(VEMO_TECHNIQUE_NAME)
    RomAlt,
    FskAlt,
    RaudoAlt,
    UltraAlt,
    NpuAlt,
    FiAlt,
    FiQuadAlt,
    EscurridoAlt,
    DeltaAlt,
    DeltaFast,
    EscurridoFast,
    MilksAlt,
    EscurridoPaged,
    MilksPaged,
};
constexpr int kTemplateCount = 33;
#undef VEMO_TECHNIQUE_NAME
#undef VEMO_TECHNIQUE_NAMES

// How well a technique's loader handles a speed, as measured on real
// machines; the dialog colours the speed list with it. Speeds a technique
// does not list are not offered.
enum class Rating : char { Green = 'g', Yellow = 'o', Red = 'r', NotOffered = 'x' };

struct SpeedOffer {
    uint8_t code;  // samples-per-bit code (4 x samples per bit; 4 means 4/3)
    Rating rating;
};

// The speeds a technique offers, in any order.
struct SpeedOffers {
    std::array<SpeedOffer, 15> items{};
    int count = 0;

    constexpr SpeedOffers() = default;
    constexpr SpeedOffers(std::initializer_list<SpeedOffer> offers) {
        for (const SpeedOffer& o : offers) items[static_cast<size_t>(count++)] = o;
    }
    constexpr Rating RatingOf(int code) const {
        for (int i = 0; i < count; ++i)
            if (items[static_cast<size_t>(i)].code == code) return items[static_cast<size_t>(i)].rating;
        return Rating::NotOffered;
    }
    constexpr bool Offers(int code) const { return RatingOf(code) != Rating::NotOffered; }
};

// Block schemes (the effective BlockScheme values) and the set a technique allows.
enum BlockSchemeValue : uint8_t { kOneBlock = 1, kManyBlocks = 2, kAsOriginal = 3 };
constexpr uint8_t SchemeBit(int scheme) { return static_cast<uint8_t>(1u << scheme); }

// How a call sequence (many blocks) or a stream loop calls the routine.
enum class LoaderCall : uint8_t {
    Plain,    // LD HL,first address - 1; CALL entry
    EndPage,  // LD HL,first address - 1; LD A,end page; CALL entry (the Manchester family)
    Milks,    // the entry pushed once per block; the routine reads addresses from the signal
};

// A set of samples-per-bit codes (0..63), one bit per code.
constexpr uint64_t CodeSet(std::initializer_list<int> codes) {
    uint64_t set = 0;
    for (int c : codes) set |= uint64_t{1} << c;
    return set;
}

// An alternate template replaces the main one at some codes (at one sample
// rate, or at both when sampleRate is 0).
struct Alternate {
    TemplateId id = TemplateId::Rom;
    uint64_t codes = 0;  // CodeSet; none: no alternate
    int sampleRate = 0;

    constexpr bool Applies(int code, int rate) const {
        if (code < 0 || code > 63 || !((codes >> code) & 1)) return false;
        return sampleRate == 0 || rate == sampleRate;
    }
};

// The alternate templates of a technique, in order of precedence: at a
// speed where several apply, the first wins.
struct Alternates {
    static constexpr size_t kMax = 3;
    std::array<Alternate, kMax> items{};

    constexpr Alternates() = default;
    constexpr Alternates(Alternate a, Alternate b = {}, Alternate c = {}) : items{a, b, c} {}

    // The first that applies at this speed, or nullptr.
    constexpr const Alternate* Find(int code, int rate) const {
        for (const Alternate& a : items)
            if (a.Applies(code, rate)) return &a;
        return nullptr;
    }
};

// What a template's tuning reads.
struct Tuning {
    int code;        // Muestras
    int sampleRate;  // 44100 or 48000
    std::array<uint8_t, 4> symbolOfRank{0, 1, 2, 3};  // Shavings Delta: the symbol each class stands for
};
// Patches a freshly loaded template for one speed.
using TuneFn = void (*)(RoutineBuffer& routine, const Tuning& tuning);
// Writes one data block after the leader and sync: start cycles, the data
// units, the end mark. 0, or a Result.
using EncodeFn = int (*)(AudioSink& sink, const BlockEncoding& enc, const uint8_t* data, uint16_t address,
                         uint16_t length);

struct Technique {
    Method method;
    const char* listName;   // the dialog's technique list (for 13..18, the radio button caption)
    const char* shortName;  // the main window's status bar
    const char* tag;        // first part of FileNameTag
    SpeedOffers offers;     // empty for the Ma Non Troppo techniques: their speed is fixed
    uint8_t defaultCode;    // the speed the dialog selects when the technique is chosen
    uint8_t defaultWaveForm;
    bool checksum;          // the loader keeps a checksum: "Check Tape Loading Error" is offered
    uint8_t schemes;        // SchemeBit of every block scheme the loader supports
    TemplateId main;
    Alternates alternates;  // none: the main template at every speed
    LoaderCall call;
    EncodeFn encode;        // nullptr: not built yet
    const char* description;  // the dialog's text on how it encodes ("\r\n" between lines)
    uint64_t mainOnly = 0;      // CodeSet: the only codes the main template is built for (none: every code)

    bool Allows(int scheme) const { return (schemes & SchemeBit(scheme)) != 0; }
};

struct TemplateRow {
    TemplateId id;
    const char* name;             // "FskAlt"
    bool loadsInverted;           // reads the signal inverted too (polarity detection, or a code
                                  // that does not depend on it)
    const TemplateImage* image;   // generated from the .asm; nullptr: not built yet
    TuneFn tune;                  // nullptr: used as assembled
};

extern const std::array<Technique, kMethodCount> kTechniques;
extern const std::array<TemplateRow, kTemplateCount> kTemplates;

// The row of a Method value as the settings hold it; any value above 18 is
// Presto (as the data encoders treat it).
const Technique& TechniqueOf(int method);
inline const Technique& TechniqueOf(Method m) { return TechniqueOf(static_cast<int>(m)); }
const TemplateRow& TemplateOf(TemplateId id);
// The template a technique loads with at a speed: the first of its alternates that applies, else its main one.
TemplateId SelectTemplate(int method, int code, int sampleRate);
// True when both the routine and the encoder of the technique at that speed are built.
bool TechniqueBuilt(int method, int code, int sampleRate);

}  // namespace vemo
