/*
 * Tests the volume and panning paths. A voice's volume combines the channel volume plus tremolo
 * offset, clamped, with the envelope, fade, master and global volumes. VolumeUp and VolumeDown
 * stop at 0 and 255, RefreshAllVolumes keeps the current channel, and a panning envelope widens
 * the pan toward its own side. The tests also cover key-off with and without a volume envelope,
 * fade-out steps, per-tick envelope interpolation, and the panning envelope's sustain and loop.
 * Helpers build one-channel songs whose first cell plays instrument 1 with an optional envelope.
 */
#include <iterator>

#include "player_fixture.h"

namespace {

// A one-channel song whose row 0 starts a note of instrument 1, which may carry envelopes.
ModuleContent NoteSong(const Instrument& instrument, PatternCell first = SongCell(1, 49),
                       uint32_t rows = 4) {
    // Cells number instruments from 1, so instrument 1 in the cell refers to instruments[0].
    ModuleContent content = SongModule(1, rows);
    content.instruments[0] = instrument;
    content.patterns[0].cell(0, 0, 1) = first;
    return content;
}

Instrument PlainInstrument() {
    return InstrumentForSample(0);
}

// The envelope is flat at 255 across positions 0 to 100. It keeps the volume full, and it is what
// lets a key-off keep the note sounding.
Instrument WithVolumeEnvelope(Instrument instrument) {
    instrument.envelopeFlags |= VolumeEnvelopeOn;
    instrument.volumeEnvelopePoints[0] = {0, 255};
    instrument.volumeEnvelopePoints[1] = {100, 255};
    instrument.volumePointCount = 2;
    return instrument;
}

// A flat panning envelope holds the same value at every position.
Instrument WithPanningEnvelope(Instrument instrument, int16_t value) {
    instrument.envelopeFlags |= PanningEnvelopeOn;
    instrument.panningEnvelopePoints[0] = {0, value};
    instrument.panningEnvelopePoints[1] = {100, value};
    instrument.panningPointCount = 2;
    return instrument;
}

struct ChainCase {
    uint8_t volume, envelope;
    uint16_t fade;
    uint8_t master, global;
    int32_t tremoloOffset;
    uint8_t voiceVolume;
};

class VolumeChain : public PlayerTest, public ::testing::WithParamInterface<ChainCase> {};

// The first tick starts the note. The test then overwrites each factor and lets SetChannelVolume
// recompute the voice of the channel that Select made current.
TEST_P(VolumeChain, VoiceVolumeIsTheProductOfTheFactors) {
    const ChainCase& c = GetParam();
    Load(NoteSong(PlainInstrument()));
    Tick();
    ChannelState& channel = Select();
    ASSERT_NE(channel.voice, nullptr);
    channel.envelopeVolume = c.envelope;
    channel.fadeVolume = c.fade;
    channel.tremoloOffset = c.tremoloOffset;
    player->masterVolume = c.master;
    player->globalVolume = c.global;
    player->SetChannelVolume(c.volume);
    EXPECT_EQ(channel.voice->volume, c.voiceVolume);
}

// Each expected value agrees with the channel volume plus tremolo offset, clamped to 0..255, times
// envelope × fade × master × global, divided by 2^39 and rounded down. For example,
// 255·255·32768·255·255 / 2^39 ≈ 252.02 gives 252. In the tremolo cases, 250 + 20 clamps to 255
// and 5 − 20 clamps to 0.
INSTANTIATE_TEST_SUITE_P(Factors, VolumeChain,
                         ::testing::Values(ChainCase{255, 255, 0x8000, 255, 255, 0, 252},
                                           ChainCase{128, 255, 0x8000, 255, 255, 0, 126},
                                           ChainCase{255, 255, 0x8000, 255, 128, 0, 126},
                                           ChainCase{1, 255, 0x8000, 255, 255, 0, 0},
                                           ChainCase{255, 128, 0x8000, 255, 255, 0, 126},
                                           ChainCase{255, 255, 0x4000, 255, 255, 0, 126},
                                           ChainCase{255, 255, 0x8000, 0, 255, 0, 0},
                                           ChainCase{250, 255, 0x8000, 255, 255, 20, 252},
                                           ChainCase{5, 255, 0x8000, 255, 255, -20, 0},
                                           ChainCase{100, 255, 0x8000, 255, 255, 28, 126}));

TEST_F(PlayerTest, VolumeUpAndDownStopAtTheRange) {
    Load(NoteSong(PlainInstrument()));
    Tick();
    ChannelState& channel = Select();
    channel.volume = 250;
    // 250 + 12 stops at 255, and the voice follows at once with 252.
    player->VolumeUp(12);
    EXPECT_EQ(channel.volume, 255);
    EXPECT_EQ(channel.voice->volume, 252);
    channel.volume = 5;
    // 5 − 8 stops at 0 instead of wrapping.
    player->VolumeDown(8);
    EXPECT_EQ(channel.volume, 0);
    EXPECT_EQ(channel.voice->volume, 0);
}

TEST_F(PlayerTest, RefreshAllVolumesKeepsTheCurrentChannel) {
    ModuleContent content = SongModule(2, 4);
    content.patterns[0].cell(0, 0, 2) = SongCell(1, 49);
    content.patterns[0].cell(0, 1, 2) = SongCell(1, 49);
    Load(content);
    Tick();
    ChannelState& second = Select(1);
    player->globalVolume = 128;
    // RefreshAllVolumes recomputes every channel's voice, then puts back the channel that was
    // current before the call.
    player->RefreshAllVolumes();
    EXPECT_EQ(player->currentChannel, &second);
    EXPECT_EQ(Channel(0).voice->volume, 99);  // channel volume 200 at global volume 128
    EXPECT_EQ(Channel(1).voice->volume, 99);
}

struct PanCase {
    int8_t pan;
    int16_t envelope;
    int8_t sent;
};

class PanningEnvelope : public PlayerTest, public ::testing::WithParamInterface<PanCase> {};

// The envelope value is kept in an int8. SetChannelPanning(pan, 0) stores the pan through
// StoredPan and then sends the pan combined with the envelope to the voice.
TEST_P(PanningEnvelope, WidensTowardTheSideItPointsTo) {
    Load(NoteSong(WithPanningEnvelope(PlainInstrument(), GetParam().envelope)));
    Tick();
    ChannelState& channel = Select();
    ASSERT_NE(channel.voice, nullptr);
    EXPECT_EQ(channel.envelopePanning, static_cast<int8_t>(GetParam().envelope));
    player->SetChannelPanning(GetParam().pan, 0);
    EXPECT_EQ(channel.panning, StoredPan(GetParam().pan));
    EXPECT_EQ(channel.voice->pan, GetParam().sent);
}

// The envelope moves the pan toward its own sign by about envelope × (127 − |pan|) / 128. For
// example, 64 + 64·63/128 ≈ 95. A pan of 127 cannot move further, and 0 with −128 reaches −127.
INSTANTIATE_TEST_SUITE_P(Formula, PanningEnvelope,
                         ::testing::Values(PanCase{64, 64, 95}, PanCase{-64, 127, -1},
                                           PanCase{0, -128, -127}, PanCase{-128, 0, -127},
                                           PanCase{127, 127, 127}, PanCase{100, -100, 79}));

TEST_F(PlayerTest, PanningWithoutEnvelopeNeedsTheAlwaysFlag) {
    ModuleContent content = NoteSong(PlainInstrument());
    content.samples[0].defaultPanning = 90;
    Load(content);
    Tick();
    ChannelState& channel = Select();
    // Without a panning envelope, the sample's default panning of 90 is ignored and the channel
    // default of 0 stays.
    EXPECT_EQ(channel.panning, 0);  // the sample's default panning does not replace it
    EXPECT_EQ(channel.voice->pan, 0);
    // Flag 0 is refused when the instrument has no panning envelope. Flag 1 applies the pan
    // anyway, and −128 is stored as −127.
    player->SetChannelPanning(40, 0);
    EXPECT_EQ(channel.panning, 0);
    EXPECT_EQ(channel.voice->pan, 0);
    player->SetChannelPanning(-128, 1);
    EXPECT_EQ(channel.panning, -127);
    EXPECT_EQ(channel.voice->pan, -127);
}

// A panning of -128 is kept as -127, so that a new note starts full left: playSample would read
// -128 as the sample's default, the centre for a mono sample. The channel default and a sample's
// default panning (taken with a panning envelope) can both give -128.
TEST_F(PlayerTest, PanningMinus128StartsNotesFullLeft) {
    struct Case {
        const char* name;
        Instrument instrument;
        int8_t channelDefault;
        int8_t sampleDefault;
    };
    const Case cases[] = {
        {"channel default", PlainInstrument(), -128, 0},
        {"sample default", WithPanningEnvelope(PlainInstrument(), 0), 0, -128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleContent content = NoteSong(c.instrument);
        content.channelDefaults = {c.channelDefault};
        content.samples[0].defaultPanning = c.sampleDefault;
        Load(content);
        Tick();
        EXPECT_EQ(Channel().panning, -127);
        ASSERT_NE(Channel().voice, nullptr);
        EXPECT_EQ(Channel().voice->pan, -127);
        // Unload frees this case's module so that the next Load starts from a fresh player state.
        Unload();
    }
}

TEST_F(PlayerTest, DefaultPanningTakesEffectWithAPanningEnvelope) {
    ModuleContent content = NoteSong(WithPanningEnvelope(PlainInstrument(), 0));
    content.samples[0].defaultPanning = 90;
    Load(content);
    Tick();
    EXPECT_EQ(Channel().panning, 90);
    // The flat envelope at 0 adds nothing, so the voice gets the default panning of 90 unchanged.
    EXPECT_EQ(Channel().voice->pan, 90);
}

struct KeyOffCase {
    const char* name;
    bool volumeEnvelope;
    bool cellVolume;
    uint8_t volumeAfter;
};

class KeyOffCases : public PlayerTest, public ::testing::WithParamInterface<KeyOffCase> {};

// Row 1 holds a note-off, sometimes with volume column 77. Six ticks finish row 0, and the seventh
// plays row 1.
TEST_P(KeyOffCases, ReleasesTheNote) {
    const KeyOffCase& c = GetParam();
    Instrument instrument =
        c.volumeEnvelope ? WithVolumeEnvelope(PlainInstrument()) : PlainInstrument();
    ModuleContent content = NoteSong(instrument);
    PatternCell off = SongCell(0, NoteOff);
    if (c.cellVolume) off = SongCellWithVolume(off, 77);
    content.patterns[0].cell(1, 0, 1) = off;
    Load(content);
    Tick(6);
    ASSERT_EQ(Channel().keyOn, 1);
    ASSERT_EQ(Channel().volume, 200);
    Tick();
    EXPECT_EQ(Channel().keyOn, 0);
    EXPECT_EQ(Channel().volume, c.volumeAfter);
}

// With a volume envelope the note keeps its volume of 200 for the envelope and fade to handle.
// Without one, key-off silences the channel. A volume column in the cell overrides both outcomes
// with 77.
INSTANTIATE_TEST_SUITE_P(Cells, KeyOffCases,
                         ::testing::Values(KeyOffCase{"EnvelopeKeepsVolume", true, false, 200},
                                           KeyOffCase{"EnvelopeTakesCellVolume", true, true, 77},
                                           KeyOffCase{"NoEnvelopeSilences", false, false, 0},
                                           KeyOffCase{"NoEnvelopeTakesCellVolume", false, true,
                                                      77}),
                         [](const ::testing::TestParamInfo<KeyOffCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

TEST_F(PlayerTest, KeyOffWithoutInstrumentDoesNothing) {
    Load(NoteSong(PlainInstrument()));
    ChannelState& channel = Select();
    channel.keyOn = 1;
    channel.volume = 90;
    // No tick has run, so the channel has no instrument and KeyOff leaves the key and volume as
    // set by hand.
    player->KeyOff(0);
    EXPECT_EQ(channel.keyOn, 1);
    EXPECT_EQ(channel.volume, 90);
}

TEST_F(PlayerTest, FadeOut4096ReachesZeroAfterEightTicks) {
    Instrument instrument = WithVolumeEnvelope(PlainInstrument());
    instrument.fadeOut = 4096;
    ModuleContent content = NoteSong(instrument, SongCell(1, 49), 16);
    content.initialSpeed = 1;
    content.patterns[0].cell(1, 0, 1) = SongCell(0, NoteOff);
    Load(content);
    Tick();
    // A note starts with the full fade volume of 0x8000 = 32768.
    EXPECT_EQ(Channel().fadeVolume, 0x8000);
    std::vector<int> fades;
    std::vector<int> voiceVolumes;
    for (int i = 0; i < 9; ++i) {
        Tick();
        fades.push_back(Channel().fadeVolume);
        voiceVolumes.push_back(Channel().voice->volume);
    }
    // After the key-off on row 1, each tick subtracts 4096: 32768 − 4096 = 28672. The value
    // reaches 0 after eight steps and stays there without going below.
    EXPECT_EQ(fades, (std::vector<int>{28672, 24576, 20480, 16384, 12288, 8192, 4096, 0, 0}));
    // Each tick's voice volume uses the fade volume from before that tick's step.
    EXPECT_EQ(voiceVolumes, (std::vector<int>{197, 172, 148, 123, 98, 74, 49, 24, 0}));
}

TEST_F(PlayerTest, UpdateEnvelopesSkipsChannelsWithoutInstrument) {
    ModuleContent content = SongModule(2, 4);
    content.patterns[0].cell(0, 0, 2) = SongCell(1, 49);
    Load(content);
    Tick();
    // Channel 1 played no note, so the envelope update leaves its envelope volume at 0.
    EXPECT_EQ(Channel(0).envelopeVolume, 255);
    EXPECT_EQ(Channel(1).envelopeVolume, 0);
    // The envelope update ends with no current channel.
    EXPECT_EQ(player->currentChannel, nullptr);
}

TEST_F(PlayerTest, VolumeEnvelopeScalesTheVoiceEveryTick) {
    Instrument instrument = PlainInstrument();
    instrument.envelopeFlags = VolumeEnvelopeOn;
    instrument.volumeEnvelopePoints[0] = {0, 0};
    instrument.volumeEnvelopePoints[1] = {4, 255};
    instrument.volumePointCount = 2;
    // The volume column sets 255, so the voice follows the envelope alone.
    Load(NoteSong(instrument, SongCellWithVolume(SongCell(1, 49), 255)));
    std::vector<int> volumes;
    for (int i = 0; i < 6; ++i) {
        Tick();
        volumes.push_back(Channel().voice->volume);
    }
    // Envelope 0, 63, 127, 191, 255 at channel volume 255, fade and global full.
    EXPECT_EQ(volumes, (std::vector<int>{0, 62, 125, 188, 252, 252}));
}

}  // namespace

// The panning envelope's own sustain point and loop (flag bits 4 and 5), set apart from the
// volume envelope's fields: with the key held it stops on the sustain point; after the key-off it
// runs on, and on reaching the loop end goes back to the loop start.
TEST_F(PlayerTest, PanningEnvelopeSustainAndLoop) {
    Instrument instrument = PlainInstrument();
    instrument.envelopeFlags = PanningEnvelopeOn | PanningSustainOn | PanningLoopOn;
    // At speed 4, the positions run 0, 32, 64 as the pan rises from (0,0) to (2,64). It holds at
    // 64, the sustain point, while the key is down. After the key-off it goes on through 0 and −64
    // to 64 at position 8, which is the loop end and jumps back to position 4's −64.
    const EnvelopePoint points[] = {{0, 0}, {2, 64}, {4, -64}, {8, 64}};
    for (uint32_t i = 0; i < 4; ++i) instrument.panningEnvelopePoints[i] = points[i];
    instrument.panningPointCount = 4;
    instrument.panningSustainPoint = 1;
    instrument.panningLoopStart = 2;
    instrument.panningLoopEnd = 3;
    // The volume envelope's sustain and loop fields are given other values. If the panning
    // envelope read them, the sequence would change.
    instrument.volumeSustainPoint = 2;
    instrument.volumeLoopStart = 0;
    instrument.volumeLoopEnd = 1;
    ModuleContent content = NoteSong(instrument);
    content.initialSpeed = 4;
    content.patterns[0].cell(1, 0, 1) = SongCell(0, NoteOff);
    Load(content);
    // Key held on ticks 0 to 3, released on the row tick of row 1.
    const int expected[] = {0, 32, 64, 64, 64, 0, -64, -32, 0, 32, -64, -32};
    std::vector<int> sent;
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
        Tick();
        ASSERT_NE(Channel().voice, nullptr);
        sent.push_back(Channel().voice->pan);
    }
    EXPECT_EQ(sent, std::vector<int>(std::begin(expected), std::end(expected)));
}
