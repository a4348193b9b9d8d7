/*
 * Turns IT volume-column bytes into either a volume or an effect command, and fills in
 * volume-column slides whose parameter 0 means repeat the last value. MapItVolumeColumn looks at
 * one byte with no state. ResolveItVolumeColumnMemory walks rows in play order, keeping per
 * channel the last slide amount and the last pitch parameter, which letters E, F and G also
 * update. A zero-parameter slide is rewritten from that memory only the first time its cell is
 * played.
 */
#include "tools/convert/it_volume_column.h"

#include <algorithm>

#include "player/effect_command.h"
#include "tools/convert/scream_effect_mapping.h"

namespace {

// The tone portamento speeds that g0..g9 stand for.
constexpr uint8_t kPortamentoSpeeds[10] = {0, 1, 4, 8, 16, 32, 64, 96, 128, 255};

// The ranges of the column's bytes.
constexpr uint8_t kFineUp = 65, kFineDown = 75, kSlideUp = 85, kSlideDown = 95, kPitchDown = 105,
                  kPitchUp = 115, kPitchEnd = 124, kPanFirst = 128, kPanLast = 192,
                  kPortamento = 193, kVibrato = 203, kLast = 212;

MappedEffect Command(EffectCommand command, uint8_t param) {
    MappedEffect m;
    m.command = static_cast<uint8_t>(command);
    m.param = param;
    return m;
}

// An amount of 0 gives an empty effect rather than a command with parameter 0.
MappedEffect Slide(EffectCommand command, uint8_t x) {
    return x ? Command(command, x) : MappedEffect();
}

}  // namespace

MappedVolumeColumn MapItVolumeColumn(uint8_t byte) {
    MappedVolumeColumn m;
    // Bytes 125..127 and those above 212 fall through every branch and yield nothing.
    if (byte < kFineUp) {
        m.hasVolume = true;
        m.volume = ScaleVolume(byte);
    } else if (byte < kFineDown) {
        m.effect = Slide(EffectCommand::FineVolumeUp, byte - kFineUp);
    } else if (byte < kSlideUp) {
        m.effect = Slide(EffectCommand::FineVolumeDown, byte - kFineDown);
    } else if (byte < kSlideDown) {
        m.effect = Slide(EffectCommand::VolumeSlideUp, byte - kSlideUp);
    } else if (byte < kPitchDown) {
        m.effect = Slide(EffectCommand::VolumeSlideDown, byte - kSlideDown);
    } else if (byte < kPitchUp) {
        // e and f slide by four times the letters' units.
        m.effect =
            Slide(EffectCommand::PortamentoDown, static_cast<uint8_t>((byte - kPitchDown) * 4));
    } else if (byte <= kPitchEnd) {
        m.effect = Slide(EffectCommand::PortamentoUp, static_cast<uint8_t>((byte - kPitchUp) * 4));
    } else if (byte >= kPanFirst && byte <= kPanLast) {
        // 0..64 onto the centred 0..255 panning parameter, 32 on 128.
        const unsigned pan = (byte - kPanFirst) * 4u;
        m.effect = Command(EffectCommand::SetPanning, static_cast<uint8_t>(pan > 255 ? 255 : pan));
    } else if (byte >= kPortamento && byte < kVibrato) {
        // Byte 195 is g2, a speed of 4.
        m.effect = Command(EffectCommand::TonePortamento, kPortamentoSpeeds[byte - kPortamento]);
    } else if (byte >= kVibrato && byte <= kLast) {
        m.effect = Command(EffectCommand::Vibrato, static_cast<uint8_t>(byte - kVibrato));
    }
    return m;
}

std::vector<TrackerPattern> ResolveItVolumeColumnMemory(const TrackerModule& song,
                                                        std::vector<TrackerPattern> patterns,
                                                        const std::vector<PlayedRow>& played) {
    // One memory per channel; the slide value is shared by all four slide kinds a..d.
    struct Memory {
        uint8_t slide = 0;  // a..d, 1..9
        uint8_t pitch = 0;  // E and F's parameter (G's too without compatible Gxx)
    };
    const ScreamDialect dialect = ScreamDialect::Of(song);
    std::vector<Memory> memory(song.channels);
    std::vector<std::vector<bool>> resolved(patterns.size());
    for (size_t p = 0; p < patterns.size(); ++p)
        resolved[p].assign(patterns[p].cells.size(), false);
    for (const PlayedRow& r : played) {
        for (uint32_t c = 0; c < song.channels; ++c) {
            const size_t index = static_cast<size_t>(r.row) * song.channels + c;
            TrackerCell& cell = patterns[r.pattern].cells[index];
            Memory& m = memory[c];
            // The column runs before the letter.
            if (cell.volumePresent && cell.volume >= kFineUp && cell.volume <= kPitchEnd) {
                const bool pitch = cell.volume >= kPitchDown;
                // For a..d the base is the start of the byte's ten-wide group: byte 87 gives 85 +
                // 20 / 10 * 10 = 85 and x = 2. For e and f the base is 105 or 115.
                const uint8_t base =
                    cell.volume < kPitchDown
                        ? static_cast<uint8_t>(kFineUp + (cell.volume - kFineUp) / 10 * 10)
                    : cell.volume < kPitchUp ? kPitchDown
                                             : kPitchUp;
                const uint8_t x = static_cast<uint8_t>(cell.volume - base);
                // A nonzero amount is remembered; pitch amounts are stored in letter units, four
                // times x.
                if (x) {
                    (pitch ? m.pitch : m.slide) = static_cast<uint8_t>(pitch ? x * 4 : x);
                } else if (!resolved[r.pattern][index]) {
                    // A remembered pitch slide of more than 9 x 4 cannot be written here.
                    const uint8_t value =
                        pitch ? static_cast<uint8_t>(std::min(m.pitch / 4, 9)) : m.slide;
                    cell.volume = static_cast<uint8_t>(base + value);
                }
            } else if (cell.volumePresent && cell.volume > kPortamento && cell.volume < kVibrato &&
                       !dialect.compatibleGxx) {
                m.pitch = kPortamentoSpeeds[cell.volume - kPortamento];
            }
            // Cells are marked after their first visit whether or not they were rewritten.
            resolved[r.pattern][index] = true;
            if (cell.effect == ScreamLetter('E') || cell.effect == ScreamLetter('F')) {
                // A zero parameter, or one of 0xE0 and above, leaves the memory unchanged.
                if (cell.param && cell.param < 0xE0) m.pitch = cell.param;
            } else if (cell.effect == ScreamLetter('G') && cell.param && !dialect.compatibleGxx) {
                m.pitch = cell.param;
            }
        }
    }
    return patterns;
}
