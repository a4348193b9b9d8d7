#pragma once

#include <cstdint>

#include "platform/timer.h"
#include "player/channel_state.h"
#include "player/envelope_state.h"
#include "player/load_error.h"
#include "player/music.h"

struct PatternCell;
struct Instrument;
struct SampleInfo;

// Requests of the pattern delay (command 23) to the row processing, in rowRepeatRequest.
constexpr uint8_t RowRepeatStart = 1;  // start repeating after this row
constexpr uint8_t RowRepeatStop = 2;   // the last repeat has played

// The position commands a row has run so far, as bits of jumpThisRow.
constexpr uint8_t RowJumped = 1;  // a position jump chose the order
constexpr uint8_t RowBroke = 2;   // a pattern break chose the row

// Plays a module on the current sound system. All its work happens in PlayerTick, a rate callback
// of the sound system at tempo * 2 / 5 Hz. The per-channel routines take no channel argument:
// they work on currentChannel, which every per-channel loop sets before it works on a channel and
// clears afterwards. Fields are public because the effect handlers work on them directly.
class ModulePlayer : public Music {
public:
    ModulePlayer();
    // On the given sound system instead of the current one.
    explicit ModulePlayer(SoundSystem* system);

    // Music operations. play, pause, resume, stop and setVolume hold the sound system's lock.
    void play() override;
    void pause() override;
    void resume() override;
    void stop() override;
    void setVolume(uint8_t volume) override;
    void getName(char* buffer, uint32_t maxChars) override;

    // ---- Module loading and look-ups (module_loader.cpp) ----
    // Loads the module image, which must stay in memory, writable and unchanged, while the
    // player exists. False when the module is rejected; loadFailure then names the check that
    // failed (LoadCheckText gives its text).
    bool load(uint8_t* image, uint32_t imageSize);
    void unload();  // stops the player, then releases everything load built
    // InstrumentByNumber, SampleInfoForNote, PeriodFromNote, SetChannelFrequency,
    // SetChannelVolume and SetChannelPanning are inline members that call their static overload
    // with the player as first argument: they have many callers, and a 32-bit x86 build passes a
    // member function's arguments on the stack, a static function's in registers.
    Instrument* InstrumentByNumber(uint16_t number) const {  // 0 gives none
        return InstrumentByNumber(*this, number);
    }
    PatternCell* PatternStartOfOrder(uint32_t position) const;  // none for markers and bad entries
    SampleInfo* SampleInfoForNote(uint16_t instrument, uint8_t note) const {
        return SampleInfoForNote(*this, instrument, note);
    }
    static Instrument* InstrumentByNumber(const ModulePlayer& player, uint16_t number);
    static SampleInfo* SampleInfoForNote(const ModulePlayer& player, uint16_t instrument,
                                         uint8_t note);

    // ---- Song clock (song_clock.cpp) ----
    static bool PlayerTick(void* key, void* user, uint32_t tickIndex);  // a RateFunction
    void ResetSong();
    PatternCell* AdvanceOrder();  // first cell of the pattern of the order position reached
    void ChangeTempo(uint16_t newTempo);
    // The next row is `row` of the order being played, starting at rowPtr; a jump or break
    // earlier in the row is overridden.
    void ContinueInCurrentOrder(PatternCell* rowPtr, uint8_t row);

    // ---- Row processing (row_processing.cpp) ----
    void ProcessRow();
    void TriggerNote(uint32_t startFrame);

    // ---- Pitch model (pitch.cpp) ----
    uint16_t PeriodFromNote(uint8_t note, uint16_t instrument) {
        return PeriodFromNote(*this, note, instrument);
    }
    static uint16_t PeriodFromNote(ModulePlayer& player, uint8_t note, uint16_t instrument);
    uint32_t FrequencyFromPeriod(uint16_t period) const;
    uint8_t NoteFromPeriod(uint16_t period);
    void SetChannelFrequency(uint16_t period) { SetChannelFrequency(*this, period); }
    static void SetChannelFrequency(ModulePlayer& player, uint16_t period);
    void SlidePeriodDown(uint16_t amount);  // the pitch rises
    void SlidePeriodUp(uint16_t amount);    // the pitch falls

    // ---- Channel output: volume, panning and envelopes (channel_output.cpp) ----
    void SetChannelVolume(uint8_t channelVolume) { SetChannelVolume(*this, channelVolume); }
    static void SetChannelVolume(ModulePlayer& player, uint8_t channelVolume);
    void SetChannelPanning(int8_t pan, uint8_t always) { SetChannelPanning(*this, pan, always); }
    static void SetChannelPanning(ModulePlayer& player, int8_t pan, uint8_t always);
    void RefreshAllVolumes();
    void VolumeUp(int32_t amount);
    void VolumeDown(int32_t amount);
    void InitEnvelopes();
    void KeyOff(uint16_t instrumentNumber);
    void UpdateEnvelopes();

    // ---- Per-tick effects: the order in effect_table.cpp, each step beside its command ----
    void ApplyTickEffects();
    void ArpeggioStep();
    void VolumeSlideStep();  // also on the row tick with RowTimeVolumeSlides
    void TremorStep();
    void PortamentoStep();
    void VibratoStep();
    void TremoloStep();
    void RetriggerStep();
    void NoteDelayStep();
    void NoteCutStep();
    void PanningSlideStep();
    void GlobalVolumeSlideStep();

    // ---- Fields, in order ----
    CallbackTimer tickTimer;  // the key of the player's rate callback
    char name[4];             // always empty: cleared at construction and load, never written

    // Module fields, filled by load.
    uint32_t songFlags;
    uint32_t memoryMaskA;
    uint32_t memoryMaskB;
    uint32_t instrumentFlags;
    uint32_t channelCount;
    uint32_t patternCount;
    uint32_t orderCount;
    uint16_t instrumentCount;
    uint32_t sampleCount;
    PatternCell* patternData;     // owned only when unpacked
    Instrument* instruments;      // into the module image
    SampleInfo* sampleInfos;      // owned copy
    uint32_t* patternRows;        // into the module image
    uint32_t* orderList;          // into the module image
    PatternCell** patternStarts;  // owned
    uint8_t initialGlobalVolume;
    uint8_t initialSpeed;
    uint8_t initialTempo;
    int8_t* channelDefaults;  // initial panning per channel, into the module image

    // Song clock.
    uint16_t tempo;  // the tick rate is tempo * 2 / 5 Hz
    uint8_t tick;    // tick within the row; 0 on the row tick
    uint8_t speed;   // ticks per row
    uint8_t currentRow;
    uint8_t currentPattern;
    uint8_t currentOrder;
    uint8_t nextRow;  // the row that plays next; advanced before the row is processed
    uint8_t orderPos;
    uint8_t playing;
    uint8_t paused;
    uint8_t restartPending;  // the song ran off its end; the next row tick resets it

    // The cell being processed.
    uint16_t cellInstrument;
    uint8_t cellNote;
    uint8_t cellEffect1;
    uint8_t cellParam1;
    uint8_t cellVolume;
    uint8_t cellEffect2;
    uint8_t cellParam2;
    uint8_t cellHasVolume;

    uint8_t globalVolume;
    uint8_t masterVolume;  // copy of the Music volume used by the volume chain

    PatternCell* rowStart;    // first cell of the row being processed
    PatternCell* cellPtr;     // the cell being processed; between rows, the next row's first cell
    PatternCell* nextRowPtr;  // where the next row starts; position commands overwrite it
    uint8_t jumpThisRow;      // RowJumped and RowBroke bits
    uint8_t rowRepeat;
    uint8_t rowRepeatRequest;  // RowRepeatStart, RowRepeatStop or 0
    uint8_t rowRepeatCount;

    ChannelState* channels;  // channelCount records, owned
    ChannelState* currentChannel;

    // ---- Load results (module loader) ----
    // Which check the last load failed, on which record, at which image offset; LoadCheck::None
    // after a successful load.
    LoadError loadFailure;
    uint8_t patternDataOwned;  // 1 when patternData was unpacked into a block of the player's

    // Row ticks since play, counted before the row is processed; tools use it to find the frame
    // where the song wraps back to its start. The last field: construction clears up to here.
    uint32_t rowTickCount;

    ~ModulePlayer() override;  // unload, then the timer, then the Music part
};
